#pragma once

// Where the program's data lives. In the build tree (and in a copy of the
// program folder taken anywhere) the data folders ("Templates", "Textures",
// "Icons", "BackBars", "help"), "Help.html" and the first-run marker sit
// beside the programs;
// installed, the programs are in bin/ and their data in share/corvane-t/.

#include <QString>

namespace corvane {

// The folder holding the data of a program in `programFolder`: the
// installed data folder when there is one beside it, else the program folder.
QString dataFolderFor(const QString& programFolder);

// The same for the running program.
QString dataFolder();

// The folder "Templates" the template dialogs start in, made when missing.
// Beside the program while its data is there and the folder can be made;
// otherwise (installed, or a read-only program folder) "Templates" in
// `userDataFolder`, which gets a copy of each template shipped with the
// program once (one shipped by a later version arrives then; one the user
// removed is not copied again).
QString templatesFolderFor(const QString& programFolder, const QString& userDataFolder);

// The first-run marker, delivered with the program's data, and the name it
// gets once the user has answered the first-run question.
inline const QString kFirstRunMarker = QStringLiteral("First Run");
inline const QString kFirstRunMarkerAnswered = QStringLiteral("First Run.old");

// The folder whose first-run marker the program reads and renames: the
// working folder while the marker is there; else the program's data folder
// while it is beside the program and writable (the build tree, a copy of the
// program folder); else (installed, or a read-only program folder)
// `userDataFolder`, which gets a copy of the delivered marker once, unless
// it already holds the marker or its answered name.
QString firstRunFolderFor(const QString& workingFolder, const QString& programFolder, const QString& userDataFolder);

} // namespace corvane
