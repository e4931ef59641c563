#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"

#include "platform/commandwords.h"

#include <cstdio>

namespace {
const char* const kCommandLines[] = {
    "",
    "SYNTAX: vornutils {adddevice <id> [name]                               }",
    "                  {bootlog [on|off]                                    }",
    "                  {connections                                         }",
    "                  {deldevice handle                                    }",
    "                  {devices                                             }",
    "                  {diag[nostics]                                       }",
    "                  {export <devices> <names> <file>                     }",
    "                  {filedebug {0 | 1 | 2 | 3}                           }",
    "                  {help <setting>                                      }",
    "                  {hidmode on [vid pid]                          }",
    "                  {hidmode off [wait]                                }",
    "                  {import <filename>                                   }",
    "                  {monitors                                            }",
    "                  {pnpinfo                                             }",
    "                  {playback <fn>   (20 ms a line; posts no touch)      }",
    "                  {playbackraw <fn>                                    }",
    "                  {record <fn>     (touch positions until 10 s idle)   }",
    "                  {recordraw                                           }",
    "                  {supported                                           }",
    "                  {unload                                              }",
    "                  {usbdevices                                          }",
    "                  {version                                             }",
    "                  {[<device selector>]   ",
    "                      {calibrate                                       }}",
    "                      {calibreport                                     }}",
    "                      {digitizer_events|de                             }}",
    "                      {events|ev [types]                               }}",
    "                      {get <name|pattern>                              }}",
    "                      {hidgetfeature <interface> <report_id> <length>  }}",
    "                      {hidsetfeature <interface> <data>                }}",
    "                      {readeeprom <address> <length>                   }}",
    "                      {readeepromcal                                   }}",
    "                      {remove <name>                                   }}",
    "                      {selftest <waitsecs> calibrate|circle            }}",
    "                      {set[+|-] <name> <value>                         }}",
    "                      {setall <name> <value>                           }}",
    "                      {toolbar_events|te                               }}",
};

const char* const kSelectorLines[] = {
    "",
    "",
    "device selector syntax: {device <handle>}",
    "                        {connected      }",
    "                        {nodevice       }",
    "",
    "exit status: 0 success, 255 failure or usage error; 1 success of bootlog, diag <test>,",
    "             filedebug, get, recordraw, unload and usbdevices",
    "",
    "",
};

const char* const kTrsOptions[] = {
    "touch_gain",   "touch_detect_integration", "adapt_threshold", "filter_limit", "reported_touches",
    "switch_xy",    "invert_x",                 "invert_y",        "x_resolution", "y_resolution",
    "matrix_size",  "firmware_version",         "status",
};

const char* const kTrsTailLines[] = {
    "                                       {trs_create_gld_refs             }",
    "                                       {trsdebug}{refs                  }",
    "                                       {trs_mxt_fw_update <file>        }",
    "                                       {trsrecalibrate                  }",
    "                                       {trsrestart                      }",
    "                                       {trsisp                          }",
    "                                       {trsselftest                     }",
};

template <size_t N>
void AppendLines(QByteArray& text, const char* const (&lines)[N])
{
    for (const char* line : lines)
        text += QByteArray(line) + '\n';
}

void AppendTrsSection(QByteArray& text)
{
    text += "                                       {trsset}{touch_threshold         } <val>\n";
    text += "                                       {trsget}{family_code             }\n";
    for (const char* option : kTrsOptions)
        text += QByteArray(47, ' ') + '{' + QByteArray(option).leftJustified(24, ' ') + "}\n";
    AppendLines(text, kTrsTailLines);
}

// The words and the protocols' sections asked for.
QByteArray UsageText(bool tpk, bool weida, bool trs)
{
    QByteArray text;
    AppendLines(text, kCommandLines);
    if (tpk)
        text += "                      {tpkset}{touch_threshold} <val>\n";
    if (weida)
        text += "                      {weidaset}{touch_threshold} <val>\n";
    text += "                      {writeeeprom <address> <data ...>                }}\n";
    AppendLines(text, kSelectorLines);
    if (trs)
        AppendTrsSection(text);
    return text;
}
}

int Usage()
{
    // One request per device and protocol, each time: the sections follow the devices present.
    const bool tpk = IsProtocolInstalled(QStringLiteral("tpk"));
    const bool weida = IsProtocolInstalled(QStringLiteral("weida"));
    const bool trs = IsProtocolInstalled(QStringLiteral("trs"));
    Out(UsageText(gFullHelp || tpk, gFullHelp || weida, gFullHelp || trs));
    std::fflush(stdout);
    return -1;
}

CommandWords UtilsCommandWords()
{
    return CommandWords(QStringLiteral("vornutils"), QString::fromLatin1(UsageText(true, true, true)), kStatusFailed);
}
