#pragma once
#include <QString>

// A stored object reference split into its parts:
//   ""                                  no object
//   "L" & path                          an outside file used where it lies
//   "E" & ext & "|" & temporary path    a copy waiting to be embedded
//   "F" & offset & "|" & length & "|" & ext   bytes of the database file
struct ObjectRef {
    enum Kind { None, Linked, Pending, Embedded, Malformed };

    Kind kind = None;
    QString path;       // Linked: the file; Pending: the temporary file
    QString ext;        // Pending, Embedded: the extension as stored
    quint64 offset = 0; // Embedded
    quint64 length = 0; // Embedded

    // A value of another kind (not starting with "L", "E" or "F") is None;
    // an "E" without its "|", or an "F" without two numbers and an
    // extension, is Malformed.
    static ObjectRef parse(const QString &value);
};
