#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QThread;

// A gesture profile (*.gpf) as the driver's settings it sets: in a section "[vorn\parameters]"
// (the global settings) or "[vorn\parameters\<handle>]" (a device's, handle 0 to 255), every line
// key=value, "0x" values as integers. Only a regular file of at most kMaxProfileBytes is read.
// Only the names the gesture data knows are taken (each gesture's action and action options,
// every gesture preference; compared without case), each once per section (the last line wins),
// and no more than the gesture data has names: other keys, further lines, lines outside a
// supported section and lines without "=" are skipped with a warning (the first 20 of a file
// one by one, then a count).
struct ProfileSetting
{
    unsigned char section;
    QString key;
    QString value;
};
using ProfileSettings = std::vector<ProfileSetting>;

// The settings of the file; false when it is missing or cannot be read.
bool readProfileFile(const QString& path, ProfileSettings& settings);
// Writes them into the driver, one request each (any thread); a refused one is warned about.
void writeProfileSettings(const ProfileSettings& settings);
// Reads the file, writes its settings and clears the preference cache. 0, or -1 when the file
// is missing or cannot be read.
int importProfileFile(const QString& path);

constexpr qint64 kMaxProfileBytes = 1024 * 1024;

// importProfileFile on a thread of its own, so that the window stays responsive while the
// driver takes the writes one by one. finished comes on the job's own thread once the writes
// are done; the cache is the receiver's to clear. The destructor waits for the writes.
class ProfileImportJob : public QObject
{
    Q_OBJECT
public:
    ProfileImportJob(const QString& path, QObject* parent);
    ~ProfileImportJob() override;

    void start();
    QString path() const { return thePath; }
    // finished has been emitted.
    bool isDone() const { return theDone; }

signals:
    // 0, or -1 when the file is missing or cannot be read.
    void finished(int result);

private:
    const QString thePath;
    std::unique_ptr<QThread> theThread;
    bool theDone = false;
};
