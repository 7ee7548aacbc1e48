/*
 * Holds one installed pointer per service and returns it when set, else a function-local static Qt
 * implementation.
 */
#include "platform/Services.h"
#include "platform/QtMediaPlayer.h"
#include "platform/QtPrompts.h"
#include "platform/QtSettings.h"

namespace services {
namespace {
Prompts *g_prompts = nullptr;
Settings *g_settings = nullptr;
MediaPlayerFactory *g_players = nullptr;
}

Prompts &prompts()
{
    static QtPrompts qt;
    // The Qt default is built on the first call even when another service is installed.
    return g_prompts ? *g_prompts : qt;
}

Settings &settings()
{
    static QtSettings qt;
    return g_settings ? *g_settings : qt;
}

MediaPlayerFactory &players()
{
    static QtMediaPlayerFactory qt;
    return g_players ? *g_players : qt;
}

void setPrompts(Prompts *p) { g_prompts = p; }
void setSettings(Settings *s) { g_settings = s; }
void setPlayers(MediaPlayerFactory *f) { g_players = f; }

} // namespace services
