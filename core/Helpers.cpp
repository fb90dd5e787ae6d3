#include "Helpers.h"

#include <QByteArray>
#include <QStringConverter>

namespace {

struct Repair
{
    QByteArray from;
    QByteArray to; // Windows-1250 bytes
};

// Windows-1250 bytes of the letters written by the repairs.
const QByteArray e_ogon("\xEA"), a_ogon("\xB9"), z_kropka("\xBF"), l_kreska("\xB3"),
    o_kreska("\xF3"), c_kreska("\xE6"), S_duze("\x8C"), s_kreska("\x9C"), n_kreska("\xF1"), E_ogon("\xCA"),
    L_kreska("\xA3"), z_kreska("\x9F");

const Repair kRepairs[] = {
    {"\xB6", s_kreska},      {"\xC4\x99", e_ogon},     {"\xC4\x85", a_ogon},     {"\xB1", a_ogon},
    {"\xC5\xBC", z_kropka},  {"\xC5\x82", l_kreska},   {"\xC3\xB3", o_kreska},   {"\xC4\x87", c_kreska},
    {"\xC5\x9B\x9B", S_duze}, {"\xC5\x9A", S_duze},    {"\xC5\x9B", s_kreska},   {"\xC5\x84", n_kreska},
    {"\xE2\x80\x9E", "\""},  {"\xE2\x80\x9D", "\""},   {"&quot;", "\""},         {"\xC4", E_ogon},
    {"\xC5", L_kreska},      {"\xA3\xBA", z_kreska},
};

} // namespace

QString Popraw_polskie_znaki(const QString& text)
{
    QStringEncoder encode("windows-1250");
    QStringDecoder decode("windows-1250");
    QByteArray bytes = encode(text);
    for (const Repair& r : kRepairs)
        bytes.replace(r.from, r.to);
    return decode(bytes);
}
