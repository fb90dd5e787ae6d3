#pragma once

#include <QRect>

#include <array>

// The fields of the blank transfer form, in pixels of the form picture. The picture is drawn from
// these rectangles and the renderer fits each text into the field that holds its position, so the
// two never drift apart.
namespace transfer_form {

inline constexpr QSize Size(2480, 1130);

// The dashed line along which the counterfoil is torn off the order, between the two parts' fields.
inline constexpr int Perforation = 920;

struct Field
{
    QRect box;
    const char* label;
    bool labelInside; // at the bottom right inside the box, where no room is left above it
};

// Left part: the counterfoil kept by the payer.
inline constexpr std::array<Field, 7> Left{{
    {{70, 45, 820, 70}, "nr rachunku odbiorcy", false},
    {{70, 165, 820, 70}, "nr rachunku odbiorcy cd.", false},
    {{70, 268, 820, 190}, "odbiorca", false},
    {{70, 485, 820, 66}, "kwota", false},
    {{70, 574, 820, 204}, "kwota słownie", false},
    {{70, 782, 820, 200}, "zleceniodawca", true},
    {{70, 1004, 820, 100}, "pieczęć, data i podpis przyjmującego", false},
}};

// Right part: the order for the bank. Each field holds a text and, when it is long, its
// continuation line in a smaller size.
inline constexpr std::array<Field, 11> Right{{
    {{955, 48, 1480, 80}, "nazwa odbiorcy", false},
    {{955, 158, 1480, 80}, "nazwa odbiorcy cd.", false},
    {{955, 258, 1480, 80}, "nr rachunku odbiorcy", false},
    {{1700, 368, 200, 80}, "waluta", false},
    {{1920, 368, 515, 80}, "kwota", false},
    {{955, 488, 1480, 80}, "kwota słownie", false},
    {{955, 598, 1480, 80}, "nazwa zleceniodawcy", false},
    {{955, 708, 1480, 80}, "nazwa zleceniodawcy cd.", false},
    {{955, 818, 1480, 80}, "tytułem", false},
    {{955, 928, 1480, 80}, "e-mail zleceniodawcy", false},
    {{955, 1035, 700, 70}, "pieczęć, data i podpis(y) zleceniodawcy", false},
}};

} // namespace transfer_form
