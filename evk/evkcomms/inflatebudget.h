#pragma once

// The bytes that received payloads inflate into, for every message of the process being decoded
// at once. A compressed payload may claim up to CommonSocket::theMaxMessageBytes from a
// thousandth of that many bytes, so without a common bound a handful of peers sending such
// payloads together would take gigabytes. A decoder takes its share before it inflates and keeps
// it while the inflated form and what is parsed from it live (together about three times the
// share); a decoder whose share does not fit waits until it does.

#include <QtGlobal>

#include <functional>

class InflateBudget
{
public:
    // Bytes of the budget taken; released when it goes.
    class Share
    {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        bool granted() const { return theGranted; }

    private:
        friend class InflateBudget;
        void Release();

        qint64 theBytes = 0;
        bool theGranted = false;
    };

    // Waits until bytes fit beside the shares taken, in slices in which giveUp is asked. Not
    // granted when bytes exceed the whole budget, when giveUp says so, or after theWaitMs.
    static Share Take(qint64 bytes, const std::function<bool()>& giveUp = std::function<bool()>());
    // The bytes taken now.
    static qint64 InUse();

    // The whole budget: one message of the largest size a peer may send fits.
    static qint64 theBytes;
    // How long a decoder waits for its share; tests shorten it.
    static int theWaitMs;
};
