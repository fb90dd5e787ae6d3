#include "Frm_Main.h"

#include "ui_Frm_Main.h"

void TForm1::polaczCzlonkow()
{
}
