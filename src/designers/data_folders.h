#pragma once

// Where the program's data lives. In the build tree (and in a copy of the
// program folder taken anywhere) the data folders ("Templates", "Textures",
// "Icons", "BackBars", "help") and "Help.html" sit beside the programs;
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
// `userDataFolder`, which when first made gets a copy of the templates
// shipped with the program.
QString templatesFolderFor(const QString& programFolder, const QString& userDataFolder);

} // namespace corvane
