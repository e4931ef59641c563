#include "platform/sound/soundplayer.h"

#include "platform/sound/canberrasoundplayer.h"

#include <atomic>

namespace {
std::atomic<SoundPlayer*>& fake()
{
    static std::atomic<SoundPlayer*> player{nullptr};
    return player;
}
}

SoundPlayer& SoundPlayer::instance()
{
    if (SoundPlayer* player = fake().load())
        return *player;
    // Never destroyed: its thread may be inside the sound server's library when the process ends.
    static SoundPlayer* const system = new CanberraSoundPlayer;
    return *system;
}

void SoundPlayer::setInstance(SoundPlayer* player)
{
    fake().store(player);
}
