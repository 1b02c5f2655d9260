#pragma once
// The records of the project file (model/ProjectFile.h): read into a
// project's content, and written from the open project.
#include "model/ProjectDocument.h"

#include <QByteArray>

class RecordReader;
class RecordWriter;

// Reads the records of an open project file into the content, as opening a
// project reads them: the type (its built-in named values then), the slot,
// the ports, the named values, the tasks and the subs, numbered by their
// place. Gives the last named value read (the end's own). A failure goes to
// the caller.
ObjectPtr ReadProjectRecords(RecordReader& file, ProjectContent& project);

// Writes the open project's records into the file.
void WriteProjectRecords(RecordWriter& file);
// The project file's text as this copy makes it of the open project.
QByteArray ProjectFileText();
