-- A program page as its man page: without the DETAILS section (its heading and all up to the
-- next heading of the same level), which is about the source tree.
function Pandoc(doc)
  local blocks = {}
  local skipping = nil
  for _, block in ipairs(doc.blocks) do
    if block.t == "Header" and skipping and block.level <= skipping then
      skipping = nil
    end
    if block.t == "Header" and pandoc.utils.stringify(block) == "DETAILS" then
      skipping = block.level
    end
    if not skipping then
      table.insert(blocks, block)
    end
  end
  doc.blocks = blocks
  return doc
end
