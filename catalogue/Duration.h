#pragma once
#include <QString>
#include <QtGlobal>

// Play lengths of music files.
//
// MP3 files are measured here from their first MPEG audio frame (and a
// Xing/Info block when the frame carries one); every other file goes to the
// media length service. Nothing is cached: each call measures again.
//
// Every function has a second form that measures an object lying inside a
// bigger file (an embedded track in the database copy) as the byte range
// [offset, offset + length) of that file, read where it lies: nothing is
// copied. Such an object has no name of its own, so its kind is given by the
// extension `ext` it would be extracted with ("mp3", "wma", ...).

// The play length of the file FN: whole minutes, ":", the remaining seconds
// as two digits ("0:59", "4:10", "62:05"); "?" when it cannot be found. A
// name ending in ".mp3" (any case) is measured by getMP3Duration, any other
// by MP3PL.
QString num2time(const QString &FN);
QString num2time(const QString &path, quint64 offset, quint64 length, const QString &ext);

// The duration in seconds of an MP3 file; 0 when it cannot be read.
double getMP3Duration(const QString &strFilename);
double getMP3Duration(const QString &path, quint64 offset, quint64 length);

// The media length service: the length of a media file in milliseconds as
// decimal text, or a text with no number ("") when the file cannot be
// measured.
QString MP3PL(const QString &FN);
QString MP3PL(const QString &path, quint64 offset, quint64 length, const QString &ext);

// The play length of a track's music reference, the same text num2time gives
// for the file GetObject would make of it: a linked file where it lies, a
// pending copy in its temporary file, an embedded object as its byte range
// of CurTFile. An empty reference, a malformed one and a range that is not
// inside CurTFile give "?".
QString num2timeRef(const QString &ref, const QString &CurTFile);
