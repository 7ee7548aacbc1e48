#pragma once
#include "platform/MediaPlayer.h"

// Players on Qt Multimedia (QMediaPlayer with a QAudioOutput each).
class QtMediaPlayerFactory : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(int index, QObject *parent) override;
};
