// The framework's path and text helpers under the product's names, for the suite's programs.

#include "api/apiboundary.h"
#include "api/include/vornapiinternal.h"

#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkplatform.h"
#include "evk/evkcommon/evksettings.h"

#include <QFile>

namespace {
const QString kDaemonLog = QStringLiteral("vorn.log");
}

void VORNEVKSetProgramCaption(const QString& caption)
{
    NoThrowVoid([&] { EVKSetProgramCaption(caption); });
}

QString VORNEVKExpandEnvironmentStrings(const QString& text)
{
    return NoThrow(text, [&] { return EVKExpandEnvironmentStrings(text); });
}

void VORNEVKCopyBootlog(const QString& folder)
{
    NoThrowVoid([&] {
        const QString logFolder = EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("logpath"), EVKDataStore());
        // QFile::copy never replaces an existing file.
        QFile::copy(ConcatNativePath(logFolder, kDaemonLog), ConcatNativePath(folder, kDaemonLog));
    });
}

QString VORNConcatNativePath(const QString& first, const QString& second)
{
    return ConcatNativePath(first, second);
}
