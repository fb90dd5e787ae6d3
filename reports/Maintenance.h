#pragma once

class QWidget;

// The maintenance entries of the "Administracja" menu for the local database and tmp_obj. The
// caller has checked the administrator's right where one is needed.
namespace maintenance {

// "Napraw bazę": checks the local database and compacts it.
void Naprawbaz1Click(QWidget* owner);
// "Importuj bazę Kestrov": replaces the local database with an older copy the user chooses.
void KSTV_ImportClick(QWidget* owner);
// "Oczyść tymczasowe pliki": empties tmp_obj after the user agrees.
void Oczytymczasowepliki1Click(QWidget* owner);

} // namespace maintenance
