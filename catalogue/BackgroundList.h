#pragma once
#include <QImage>
#include <QListWidget>

class QLabel;

// The background list: an empty list whose area shows the background
// picture, repeated from its top left corner.
class BackgroundList : public QListWidget {
    Q_OBJECT
public:
    explicit BackgroundList(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    void clearPicture();
    bool hasPicture() const { return !m_picture.isNull(); }
    const QImage &picture() const { return m_picture; }

private:
    void applyBrush();
    QImage m_picture;
};

// Draws picture into the picture box PB, stretched to the rectangle
// looks::fitPicture gives for PB's inner area (its contents rectangle) and
// in place of what PB showed. A picture or box without size leaves PB as it
// is. Returns whether PB was drawn.
bool img2pic(const QImage &picture, QLabel *PB);
