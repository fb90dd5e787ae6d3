#include "BusyCursor.h"
#include "Db.h"
#include "Dialogs.h"
#include "Frm_Jednostka.h"
#include "Frm_Main.h"
#include "ui_Frm_Main.h"

void TForm1::polaczKonto()
{
    connect(ui->JednostkaOSP1, &QAction::triggered, this, &TForm1::JednostkaOSP1Click);
    connect(ui->Jednostka, &QAction::triggered, this, &TForm1::JednostkaOSP1Click);
}

void TForm1::JednostkaOSP1Click()
{
    TF_Jednostka form(this);
    try {
        BusyCursor busy;
        form.prepareAccount(HEAD_ID());
    } catch (const DbError& e) {
        // Opening the registration here would create a second account for an installation that has one.
        Dialogs::Okno_Komunikatu(QStringLiteral("Błąd zapytania..."),
                                 QStringLiteral("Wystąpił niespodziewany błąd: \r\n") + e.text(), 2);
        return;
    }
    form.exec();
}
