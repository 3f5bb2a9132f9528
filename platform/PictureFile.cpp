/*
 * Maps each read result to a fixed English text, a string literal the caller must not free.
 */
#include "platform/PictureFile.h"

const char* PictureReadText(PictureRead result) {
    switch (result) {
    case PictureRead::Read: return "read";
    case PictureRead::NotFound: return "picture file not found";
    case PictureRead::NotRegular: return "picture path is not a regular file";
    case PictureRead::NotPicture: return "picture file is not a PNG, JPEG, TIFF or BMP picture";
    case PictureRead::Damaged: return "picture file cut short or damaged";
    case PictureRead::TooLarge: return "picture larger than its file or any bound allows";
    case PictureRead::OverBudget: return "picture past the work budget";
    }
    // Reached only by a value outside the enumeration; without a default label, compilers can warn
    // about a result lacking its case.
    return "picture not read";
}
