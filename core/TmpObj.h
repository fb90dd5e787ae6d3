#pragma once

#include "FolderWrite.h"

#include <QString>

#include <memory>

// The folder tmp_obj of the program folder, where the program writes its documents and exports under
// fixed names. It is written through a descriptor (folder_write), so a link put there never leads a
// write elsewhere, and a tmp_obj that is itself a link is refused.
namespace tmp_obj {

// <program folder>/tmp_obj.
QString path();

// tmp_obj held open, made when missing. Throws std::runtime_error with folder_write::refusalOfFolder()
// when tmp_obj is a link or no folder, or with the system's reason.
std::unique_ptr<folder_write::Folder> open();

// Makes tmp_obj when it is missing. A tmp_obj that is a link or no folder is left as it is; every
// write there refuses it.
void make();

// Whether `name` is one of the files the program writes into tmp_obj: a document or an export of a
// fixed name, an export written under a new name beside one an office program holds, an export of
// the export wizard ("eksport_czlonkowie_2026-12-15_10-02-33.xlsx"), or the staging file of a write
// that was cut off.
bool ownFile(const QString& name);

// Removes the program's own files from tmp_obj (ownFile()), and nothing else: a file of another
// name, a folder, or what a link there leads to stays. An own file an office program shows stays
// with its lock file; a lock file of an own file that the office program no longer holds (one of
// this computer, of this user, whose file no process has open or locked) goes, and the file with it.
// Returns how many files were removed. Throws std::runtime_error with
// folder_write::refusalOfFolder() when tmp_obj is a link or no folder.
int clear();

// Whether an office program holds the file at `path` open: LibreOffice keeps its lock file
// ".~lock.<name>#" beside the file while it shows it.
bool heldByOfficeProgram(const QString& path);

// `path` when no office program holds it, else the first of "<name>_2.<suffix>", "<name>_3.<suffix>"
// ... beside it that none holds, so that an export never replaces a file a user still has open.
QString unheldPath(const QString& path);

} // namespace tmp_obj
