#include "platform/QtMediaPlayer.h"
// Placeholder until the Qt Multimedia players are written.
std::unique_ptr<MediaPlayer> QtMediaPlayerFactory::create(int, QObject *) { return nullptr; }
