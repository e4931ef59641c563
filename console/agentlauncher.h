#pragma once

#include <QString>
#include <QStringList>

// Starts the suite's other programs for the agent, each detached with the folder of the agent's
// own program file as its working folder; results are not reported to the user.
class AgentLauncher
{
public:
    static constexpr const char* kCalibrate = "VORN Calibrate";
    static constexpr const char* kTest = "VORN Test";
    static constexpr const char* kAnnotate = "VORN Annotate";

    // The folder of the tools: the global setting appdir.mac, "/Applications/Utilities" when it
    // is empty; as the setting names it (not mapped to this host).
    static QString appsFolder();
    // The host path of a tool's program in a folder: folder + "/<name>.app/Contents/MacOS/<name>".
    static QString toolProgram(const QString& folder, const QString& name);

    // Starts the tool from the apps folder. A program that this user could not trust (see
    // TrustedPath::isTrustedProgram) is not started; that is logged once per start. False when not started.
    static bool startTool(const QString& name, const QStringList& arguments = QStringList());
    // Starts this agent's program again with one option word.
    static bool startAgent(const QString& optionWord);

    // The folder that holds the agent's own program file.
    static QString programFolder();
};
