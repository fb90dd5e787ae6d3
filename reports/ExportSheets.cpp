/*
 * Defines the columns each export kind can offer and writes one chosen set of them into an .xlsx
 * sheet that follows a main-window list row by row. `write` turns the requested indexes into
 * fields and collects the record columns those fields need. It puts the title in A1 and the
 * headers in row 2, then walks the list in blocks of up to 200 rows. For each block it reads the
 * rows' records by id in one query limited to the unit's NIP_ID, and `cellText` forms each cell
 * from the list row or the record according to the field's source. `newFile` reserves a fresh file
 * name by creating the file before the sheet is written into it.
 */
#include "ExportSheets.h"

#include "ActionList.h"
#include "Db.h"
#include "EquipmentRow.h"
#include "FolderWrite.h"
#include "MemberRow.h"
#include "PageList.h"
#include "Workbook.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace export_sheets {

namespace {

// A field taken from a column of the list row: it has no record column and is neither centred nor
// an identifier.
Field listField(const char* box, const char* caption, const char* header, double width, int listColumn)
{
    return {QString::fromUtf8(box),
            QString::fromUtf8(caption),
            QString::fromUtf8(header),
            width,
            Source::List,
            listColumn,
            {},
            false,
            false};
}

// A field read from the stored record; listColumn stays -1, and only an OutsideArea field is
// centred.
Field recordField(const char* box, const char* caption, const char* header, double width, const char* column,
                  Source source = Source::Record)
{
    return {QString::fromUtf8(box),
            QString::fromUtf8(caption),
            QString::fromUtf8(header),
            width,
            source,
            -1,
            QString::fromUtf8(column),
            source == Source::OutsideArea,
            false};
}

// Marks the field so that `write` stores its cell as text through Workbook::write and not through
// writeValue.
Field asIdentifier(Field field)
{
    field.identifier = true;
    return field;
}

// The position of each entry here is the index that Request::fields refers to, and it is also the
// sheet's column order, so inserting or reordering entries changes which columns an existing
// request selects.
const QList<Field> MemberFields = {
    listField("ch_nazwisko", "Nazwisko", "Nazwisko", 20, MemberRow::Surname),
    listField("ch_Imie", "Imię", "Imię", 20, MemberRow::FirstName),
    recordField("ch_imie_ojca", "Imię ojca", "Imię ojca", 20, "Imie_ojca"),
    listField("ch_rodzaj", "Rodzaj", "Rodzaj członka", 20, MemberRow::Kind),
    recordField("ch_grupa", "Grupa", "Grupa", 10, "Grupa"),
    asIdentifier(recordField("ch_dowod", "Nr i seria dowodu", "Nr i seria dowodu", 20, "Seria_dowod_od")),
    recordField("ch_data_ur", "Urodzony(a)", "Urodzony(a)", 11, "data_urodzenia"),
    recordField("ch_miejsce_ur", "Miejsce urodzenia", "Miejsce urodzenia", 20, "Miejsce_urodzenia"),
    asIdentifier(recordField("ch_pesel", "PESEL", "PESEL", 20, "PESEL")),
    asIdentifier(recordField("ch_nip", "NIP", "NIP", 20, "NIP", Source::Nip)),
    asIdentifier(recordField("ch_legitymacja", "Nr legitymacji", "Nr. Legitymacji", 20, "Nr_Legitymacji")),
    asIdentifier(recordField("ch_konto_bank", "Konto bankowe", "Konto bankowe", 25, "Konto_bankowe")),
    recordField("ch_ulica", "Adres", "Adres", 20, "Adres"),
    recordField("ch_miasto", "Miejscowość", "Miejscowość", 25, "Kod", Source::PostalTown),
    recordField("ch_mail", "e-mail", "e-mail", 25, "e_mail"),
    asIdentifier(recordField("ch_tel_kom", "Tel. komurkowy", "Tel. komurkowy", 15, "tel_kom")),
    asIdentifier(recordField("ch_tel_st", "Tel. stacjonarny", "Tel. Stacjonarny", 15, "tel_stac")),
    recordField("ch_pocz_sl", "Rozapoczęcie służby", "Pocz. służby", 11, "Data_rozpoczecia_sluzby"),
    recordField("ch_funkcja", "Funkcja w jedn.", "Funkcja w jednostce", 25, "Funkcja"),
    recordField("ch_bad_lek", "B. lekarskie", "Data bad. lek.", 11, "Data_badania_lekarskie"),
    recordField("ch_bad_psycho", "B. psychologiczne", "Data bad. psycho.", 11, "Data_bad_przycholog"),
    asIdentifier(recordField("ch_zaswiad", "Nr zaświadczenia", "Nr zaświadczenia", 15, "Nr_zaswiadczenia")),
    recordField("ch_prawo_jazdy", "Kat. prawa jazdy", "Kat. prawa jazdy", 11, "Prawo_jazdy"),
};

const QList<Field> EquipmentFields = {
    listField("sp_nazwa", "Nazwa", "Nazwa", 30, EquipmentRow::Name),
    listField("sp_model", "Model", "Model", 25, EquipmentRow::Model),
    asIdentifier(listField("sp_id", "Identyfikator", "Nr inwentarzowy", 15, EquipmentRow::Inventory)),
    asIdentifier(recordField("sp_silnik", "Nr silnika", "Nr silnika", 20, "Nr_silnika")),
    asIdentifier(
        listField("sp_rejestracja", "Nr rejestracyjny", "Nr rejestracyjny", 15, EquipmentRow::Registration)),
    listField("sp_data_prod", "Data produkcji", "D. produkcji", 12, EquipmentRow::ProductionDate),
    recordField("sp_stan", "Stan", "Stan", 20, "Stan"),
    recordField("sp_przeglad", "Przegląd do...", "Przegląd", 11, "Przeglad_do"),
    recordField("sp_oc", "Ubezpieczenie OC", "Ubezpieczenie OC", 11, "OC_do"),
    recordField("sp_paliwo", "Rodzaj paliwa", "Rodzaj pliwa", 15, "Rodzaj_paliwa"),
    recordField("sp_norma", "Norma zużycia", "Norma zużycia", 15, "Norma_zuzycia"),
    recordField("sp_samochod", "Zamontowany na...", "Zamontowany na...", 20, "Samochod"),
};

const QList<Field> ActionFields = {
    asIdentifier(listField("ak_nr", "Nr ewid. Akcji", "Nr ewid. akcji", 15, ActionList::RegisterNumber)),
    listField("ak_rodzaj", "Rodzaj interwencji", "Rodzaj interwencji", 30, ActionList::Kind),
    listField("ak_miejsce", "Miejsce zdarzenia", "Miejsce zdarzenia", 25, ActionList::Place),
    listField("ak_miasto", "Miejscowość", "Miejscowość", 20, ActionList::Town),
    listField("ak_adres", "Adres zdarzenia", "Adres zdarzenia", 25, ActionList::Address),
    recordField("ak_dowodca", "Dowódca", "Dowódca", 20, "Dowodca"),
    listField("ak_wyjazd", "Data, godz wyjazdu", "Data godz. wyjazdu", 15, ActionList::Departure),
    listField("ak_przyjazd", "Data, godz przyjazdu", "Data godz. przyjazdu", 15, ActionList::Arrival),
    listField("ak_godz", "Czas trwania", "Ilość godz.", 13, ActionList::Duration),
    listField("ak_ilosc_cz", "Ilość uczestników", "Ilość członków", 10, ActionList::Participants),
    listField("ak_ilosc_sp", "Ilość sprzętów", "Ilość sprzętów", 15, ActionList::Equipment),
    recordField("ak_woda", "Woda", "Woda", 10, "Woda_il"),
    recordField("ak_piana", "środek pianotwórczy ", "Środek pianotwórczy", 10, "Srodek_il"),
    recordField("ak_sorbent", "Sorbent ", "Sorbent", 10, "Sorbent_il"),
    recordField("ak_sintan", "Sintan", "Sintan", 10, "Sintan_il"),
    recordField("ak_poza_rejonem", "Działania poza rejonem", "Działania poza rejonem", 10, "poza_rejon",
                Source::OutsideArea),
};

// Records are read this many ids at a time, one placeholder each.
constexpr int IdsPerStatement = 200;

// The record columns the chosen fields read, each once.
QStringList recordColumns(const QList<const Field*>& chosen)
{
    // Each column is added once however many fields use it. For example, choosing PESEL and
    // Miejscowość gives "PESEL", "Kod", "Miasto". List fields add nothing, so a choice made only
    // of list fields yields an empty list, and readRecords then skips the query.
    QStringList columns;
    const auto need = [&columns](const QString& column) {
        if (!columns.contains(column))
            columns.append(column);
    };
    for (const Field* f : chosen) {
        if (f->source == Source::List)
            continue;
        need(f->column);
        if (f->source == Source::PostalTown)
            need(QStringLiteral("Miasto"));
    }
    return columns;
}

using Record = QHash<QString, QVariant>;

// The records of the ids of the unit, by id.
QHash<qint64, Record> readRecords(Kind kind, const QString& nip, const QStringList& columns,
                                  const QList<qint64>& ids)
{
    // With no columns or no ids the result is an empty hash and no statement is run, so every
    // record cell of that block stays empty.
    QHash<qint64, Record> records;
    if (columns.isEmpty() || ids.isEmpty())
        return records;
    // One named placeholder per id, ":id0", ":id1" and so on, which gives up to 200 placeholders
    // for a full block.
    QStringList placeholders;
    for (int i = 0; i < ids.size(); ++i)
        placeholders.append(QStringLiteral(":id") + QString::number(i));
    Sql q(db::hosted(), QStringLiteral("SELECT id,") + columns.join(QLatin1Char(',')) +
                            QStringLiteral(" FROM ") + tableOf(kind) +
                            QStringLiteral(" WHERE NIP_ID=:nip AND id IN (") +
                            placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
    q.bind(QStringLiteral(":nip"), nip);
    for (int i = 0; i < ids.size(); ++i)
        q.bind(placeholders.at(i), ids.at(i));
    q.exec();
    // The id is column 0 of the result, so record column c is read at position c + 1.
    while (q.next()) {
        Record r;
        for (int c = 0; c < columns.size(); ++c)
            r.insert(columns.at(c), q.value(c + 1));
        // Records are keyed by id; `write` looks each list row up here and treats an id with no
        // row as "not found".
        records.insert(q.value(0).toLongLong(), r);
    }
    return records;
}

// List cells are always filled from the list row; every record-based source gives an empty cell
// when `record` is null.
QString cellText(const Field& f, const ListRows& list, int row, const Record* record)
{
    switch (f.source) {
    case Source::List:
        return list.text(row, f.listColumn);
    case Source::Record:
        return record ? storedText(record->value(f.column)) : QString();
    case Source::Nip:
        return record ? nipText(storedText(record->value(f.column))) : QString();
    case Source::PostalTown:
        // The postal code and the town are joined with one blank, for example "00-950" and
        // "Warszawa" give "00-950 Warszawa".
        return record ? storedText(record->value(f.column)) + QLatin1Char(' ') +
                            storedText(record->value(QStringLiteral("Miasto")))
                      : QString();
    case Source::OutsideArea:
        return record ? outsideAreaText(record->value(f.column)) : QString();
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// The kind's word in the export file's name.
QString fileKind(Kind kind)
{
    switch (kind) {
    case Kind::Members:
        return QStringLiteral("czlonkowie");
    case Kind::Equipment:
        return QStringLiteral("sprzety");
    case Kind::Actions:
        return QStringLiteral("akcje");
    }
    return {};
}

} // namespace

// Actions and any value outside the enumerators fall through to the action fields; titlePrefix and
// tableOf follow the same pattern.
const QList<Field>& fields(Kind kind)
{
    switch (kind) {
    case Kind::Members:
        return MemberFields;
    case Kind::Equipment:
        return EquipmentFields;
    case Kind::Actions:
        break;
    }
    return ActionFields;
}

QString titlePrefix(Kind kind)
{
    switch (kind) {
    case Kind::Members:
        return QStringLiteral("Członkowie: Kestrov Lumenta - ");
    case Kind::Equipment:
        return QStringLiteral("Zarejestrowane sprzęty: Kestrov Lumenta - ");
    case Kind::Actions:
        break;
    }
    return QStringLiteral("Akcje-Wyjazdy: Kestrov Lumenta - ");
}

QString tableOf(Kind kind)
{
    switch (kind) {
    case Kind::Members:
        return QStringLiteral("Czlonkowie");
    case Kind::Equipment:
        return QStringLiteral("Sprzety");
    case Kind::Actions:
        break;
    }
    return QStringLiteral("Akcje");
}

// The lambdas hold the list pointer, so the list must outlive the returned rows and keep the same
// rows while `write` runs; `count` is fixed at this moment.
ListRows ListRows::of(const PageList* list)
{
    ListRows rows;
    rows.count = list->rowCount();
    rows.id = [list](int row) { return list->rowId(row); };
    rows.text = [list](int row, int column) { return list->text(row, column).toString(); };
    return rows;
}

QString nipText(const QString& stored)
{
    // True for an empty string as well, so empty text stays empty. "---" becomes empty, while
    // "123-45" is kept as it is.
    const bool onlyDashes = std::all_of(stored.cbegin(), stored.cend(),
                                        [](QChar c) { return c == QLatin1Char('-') || c.isSpace(); });
    return onlyDashes ? QString() : stored;
}

QString outsideAreaText(const QVariant& pozaRejon)
{
    // toInt gives 0 for NULL and for text that is not a number, so those values read "NIE".
    return pozaRejon.toInt() == 0 ? QStringLiteral("NIE") : QStringLiteral("TAK");
}

QString storedText(const QVariant& value)
{
    // NULL is checked before the type, so a NULL number becomes an empty cell and not "0".
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest round-trip form in the C locale, then the decimal comma, for example 12.5 gives
        // "12,5" and 3.0 gives "3".
        return QLocale::c()
            .toString(value.toDouble(), 'g', QLocale::FloatingPointShortest)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    default:
        return value.toString();
    }
}

void write(const QString& path, const Request& request, const ListRows& list,
           const std::function<void(int row)>& progress)
{
    // The field lists are static, so the pointers into them stay valid for the whole call.
    const QList<Field>& all = fields(request.kind);
    QList<const Field*> chosen;
    for (int i : request.fields)
        chosen.append(&all.at(i));
    const QStringList columns = recordColumns(chosen);

    Workbook book(path);
    Workbook::Style title;
    title.size = 12;
    title.bold = true;
    title.italic = true;
    // Row and column indexes passed to Workbook are 0-based, so (0, 0) is cell A1.
    book.write(0, 0, titlePrefix(request.kind) + request.unitName, title);

    // Header row index 1 is sheet row 2. Each chosen field sets its column's width and gets a
    // bordered, wrapped, bold header with fill 15, centred when the field is.
    for (int c = 0; c < chosen.size(); ++c) {
        Workbook::Style header;
        header.size = 11;
        header.bold = true;
        header.border = true;
        header.fill = 15;
        header.wrap = true;
        if (chosen.at(c)->centred)
            header.align = Workbook::Align::Centre;
        book.setColumnWidth(c, chosen.at(c)->width);
        book.write(1, c, chosen.at(c)->header, header);
    }

    // Each block of up to IdsPerStatement list rows costs one query, and the last block may be
    // shorter; a list of 450 rows gives blocks of 200, 200 and 50.
    for (int first = 0; first < list.count; first += IdsPerStatement) {
        const int end = std::min(list.count, first + IdsPerStatement);
        QList<qint64> ids;
        // Repeated ids within a block are bound only once, but every row is still written below,
        // so two rows with one id show the same record.
        for (int row = first; row < end; ++row) {
            const qint64 id = list.id(row);
            if (!ids.contains(id))
                ids.append(id);
        }
        const QHash<qint64, Record> records = readRecords(request.kind, request.nip, columns, ids);
        for (int row = first; row < end; ++row) {
            const auto found = records.constFind(list.id(row));
            // A row whose record was not returned gets nullptr, which leaves its record cells
            // empty.
            const Record* record = found == records.cend() ? nullptr : &found.value();
            // Sheet rows count from 1 and data start on row 3: the even ones carry the band.
            const int sheetRow = row + 3;
            for (int c = 0; c < chosen.size(); ++c) {
                Workbook::Style cell;
                // List row 0 lands on sheet row 3 with no band, and row 1 on sheet row 4 with the
                // band. A band of 0 means no fill.
                cell.fill = sheetRow % 2 == 0 ? request.band : 0;
                if (chosen.at(c)->centred)
                    cell.align = Workbook::Align::Centre;
                const QString text = cellText(*chosen.at(c), list, row, record);
                // Identifiers are kept as text so that long digit strings such as PESEL are not
                // turned into numbers; other fields go through writeValue, which may store numbers
                // or dates.
                if (chosen.at(c)->identifier)
                    book.write(sheetRow - 1, c, text, cell);
                else
                    book.writeValue(sheetRow - 1, c, text, cell);
            }
            // The count reaches list.count after the last row.
            if (progress)
                progress(row + 1);
        }
    }
    // The workbook is only completed by close(); an exception thrown before it is reached
    // propagates out of `write` without this call.
    book.close();
}

// The name starts with eksport_, then the kind's word, then the time to the second; the first try
// has no suffix, and later tries append "_2", "_3" and so on.
QString newFile(const QString& folder, Kind kind, const QDateTime& now)
{
    // Made and held as a folder: a link in place of tmp_obj is refused, never written through.
    const folder_write::Folder held(folder, true);
    const QString base = QStringLiteral("eksport_") + fileKind(kind) + QLatin1Char('_') +
                         now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // If creating the file succeeds, the name is reserved and its path is returned. If it fails
    // while the entry exists, the name is taken and the next number is tried. If it fails with no
    // entry present, the folder cannot be written and the error is thrown with the path and the
    // reason.
    for (int n = 1;; ++n) {
        const QString name =
            base + (n == 1 ? QString() : QLatin1Char('_') + QString::number(n)) + QStringLiteral(".xlsx");
        QString error;
        if (held.create(name, &error))
            return held.filePath(name);
        if (held.entry(name) == folder_write::Folder::Entry::None)
            throw std::runtime_error(QStringLiteral("Nie można utworzyć pliku %1: %2")
                                         .arg(held.filePath(name), error)
                                         .toStdString());
    }
}

} // namespace export_sheets
