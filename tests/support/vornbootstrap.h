#pragma once

// The daemon's bootstrap folder under a test's VORN_ROOT, laid by the same script as
// scripts/run.sh (vorn/bootstrap/lay-bootstrap.sh of the source tree).

#include <QString>

class VornBootstrap
{
public:
    // Runs the lay script for root; false, with the script's output in error, when it fails.
    static bool lay(const QString& root, QString* error = nullptr);
    // <root>/Library/Application Support/VORN/bootstrap
    static QString folder(const QString& root);
};
