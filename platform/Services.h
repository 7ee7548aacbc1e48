#pragma once
#include "platform/MediaPlayer.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"

// The platform services the windows use. The program installs the Qt ones at
// start-up; tests install scripted ones. Each accessor falls back to the Qt
// implementation when nothing was installed.
namespace services {

Prompts &prompts();
Settings &settings();
MediaPlayerFactory &players();

// Install a service (not owned; nullptr restores the default).
void setPrompts(Prompts *p);
void setSettings(Settings *s);
void setPlayers(MediaPlayerFactory *f);

} // namespace services
