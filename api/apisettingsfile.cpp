// The settings export and import file.

#include "api/apiboundary.h"
#include "api/apitext.h"
#include "api/include/vornapi.h"
#include "api/settingsexport.h"
#include "api/settingsimport.h"

unsigned short HXApiExportSettings(const char* devices, const char* names, const char* file,
                                   unsigned short failIfExists)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        return SettingsExport::Run(FromC(devices), FromC(names), FromC(file), failIfExists != 0) ? 1 : 0;
    });
}

unsigned short HXApiImportSettings(const char* file)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        SettingsImport import;
        if (!import.Read(FromC(file)))
            return 0;
        import.Apply();
        return 1;
    });
}
