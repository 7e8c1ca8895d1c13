/*
 * Keeps the fixed table that ties each choice text to a zint number, and looks a number up by
 * position. The position is the only key: rows() hands out the table in order, and
 * numberForIndex() takes the same order counted from 1. Moving or inserting a row therefore
 * changes the meaning of the indexes after it, and kDefaultRow has to follow. A row too many does
 * not compile, but a row too few does, leaving a last entry with a null text and the number 0. The
 * table is constant, so both functions can be called at any time and in any order.
 */
#include "barcode/symbologies.h"

#include <zint.h>

namespace Symbologies {

namespace {

// The composites (130-139) take their linear part from zint's `primary`,
// which the form never fills: zint refuses them with its own message.
constexpr std::array<Row, kCount> kRows{{
    {"Australia Post Redirection", BARCODE_AUSREDIRECT},
    {"Australia Post Reply Paid", BARCODE_AUSREPLY},
    {"Australia Post Routing", BARCODE_AUSROUTE},
    {"Australia Post Standard Customer", BARCODE_AUSPOST},
    {"Aztec Code", BARCODE_AZTEC},
    {"Aztec Runes", BARCODE_AZRUNE},
    {"Channel Code", BARCODE_CHANNEL},
    {"Coda Block F", BARCODE_CODABLOCKF},
    {"Codabar", BARCODE_CODABAR},
    {"Code 11", BARCODE_CODE11},
    {"Code 128 (automatic subset switching)", BARCODE_CODE128},
    {"Code 128 (Subset B)", BARCODE_CODE128B},
    {"Code 16K", BARCODE_CODE16K},
    {"Code 2 of 5 Data Logic", BARCODE_C25LOGIC},
    {"Code 2 of 5 IATA", BARCODE_C25IATA},
    {"Code 2 of 5 Industrial", BARCODE_C25IND},
    {"Code 3 of 9 (Code 39)", BARCODE_CODE39},
    {"Code 32", BARCODE_CODE32},
    {"Code 49", BARCODE_CODE49},
    {"Code 93", BARCODE_CODE93},
    {"Code One", BARCODE_CODEONE},
    {"Compact PDF417", BARCODE_PDF417COMP},
    {"Composite Symbol with EAN linear component", BARCODE_EANX_CC},
    {"Composite Symbol with GS1-128 linear component", BARCODE_GS1_128_CC},
    {"DAFT Code", BARCODE_DAFT},
    {"Data Matrix", BARCODE_DATAMATRIX},
    {"Deutsche Post Identcode", BARCODE_DPIDENT},
    {"Deutsche Post Leitcode", BARCODE_DPLEIT},
    {"DotCode", BARCODE_DOTCODE},
    {"DPD Code.", BARCODE_DPD},
    {"Dutch Post KIX Code", BARCODE_KIX},
    {"EAN", BARCODE_EANX},
    {"EAN Checks", BARCODE_EANX_CHK},
    {"EAN13", BARCODE_EANX},
    {"EAN-14", BARCODE_EAN14},
    {"EAN8", BARCODE_EANX},
    {"Extended Code 3 of 9 (Code 39+)", BARCODE_EXCODE39},
    {"FIM", BARCODE_FIM},
    {"Flattermarken", BARCODE_FLAT},
    {"Grid Matrix", BARCODE_GRIDMATRIX},
    {"GS1-128 (EAN128)", BARCODE_GS1_128},
    {"HanXin", BARCODE_HANXIN},
    {"HIBC Aztec Code", BARCODE_HIBC_AZTEC},
    {"HIBC Block F", BARCODE_HIBC_BLOCKF},
    {"HIBC Code 128", BARCODE_HIBC_128},
    {"HIBC Code 39", BARCODE_HIBC_39},
    {"HIBC Data Matrix", BARCODE_HIBC_DM},
    {"HIBC MicroPDF417", BARCODE_HIBC_MICPDF},
    {"HIBC PDF417", BARCODE_HIBC_PDF},
    {"HIBC QR Code", BARCODE_HIBC_QR},
    {"Interleaved 2 of 5", BARCODE_C25INTER},
    {"ISBN (EAN-13 with verification stage)", BARCODE_ISBNX},
    {"ITF-14", BARCODE_ITF14},
    {"Japanese Post", BARCODE_JAPANPOST},
    {"Korea Post", BARCODE_KOREAPOST},
    {"LOGMARS", BARCODE_LOGMARS},
    {"Mailmark", BARCODE_MAILMARK},
    {"Maxicode", BARCODE_MAXICODE},
    {"Micro PDF 417", BARCODE_MICROPDF417},
    {"Micro QR Code", BARCODE_MICROQR},
    {"MSI Plessey barcode", BARCODE_MSI_PLESSEY},
    {"NVE-18 barcode", BARCODE_NVE18},
    {"PDF 417", BARCODE_PDF417},
    {"Pharmacode barcode", BARCODE_PHARMA},
    {"Pharmacode Two-Track barcode (PSN-8)", BARCODE_PHARMA_TWO},
    {"PLANET barcode (USPS)", BARCODE_PLANET},
    {"Plessey barcode", BARCODE_PLESSEY},
    {"POSTNET barcode (USPS)", BARCODE_POSTNET},
    {"PZN barcode (German pharmaceutical)", BARCODE_PZN},
    {"QR Code", BARCODE_QRCODE},
    {"RM4SCC barcode (Royal Mail 4-State Customer Code)", BARCODE_RM4SCC},
    {"RSS Expanded", BARCODE_DBAR_EXP},
    {"RSS Expanded Composite", BARCODE_DBAR_EXP_CC},
    {"RSS Expanded Stacked", BARCODE_DBAR_EXPSTK},
    {"RSS Expanded Stacked Composite", BARCODE_DBAR_EXPSTK_CC},
    {"RSS Limited", BARCODE_DBAR_LTD},
    {"RSS Limited Composite", BARCODE_DBAR_LTD_CC},
    {"RSS-14 barcode (GS1 DataBar)", BARCODE_DBAR_OMN},
    {"RSS-14 Composite barcode", BARCODE_DBAR_OMN_CC},
    {"RSS-14 Omni-directional Composite", BARCODE_DBAR_OMNSTK_CC},
    {"RSS-14 Stacked", BARCODE_DBAR_STK},
    {"RSS-14 Stacked Composite", BARCODE_DBAR_STK_CC},
    {"RSS-14 Stacked Omnidirectional", BARCODE_DBAR_OMNSTK},
    {"Standard Code 2 of 5", BARCODE_C25STANDARD},
    {"Telepen", BARCODE_TELEPEN},
    {"Telepen Numeric", BARCODE_TELEPEN_NUM},
    {"Ultracode", BARCODE_ULTRA},
    {"UPC-A", BARCODE_UPCA},
    {"UPC-A Composite", BARCODE_UPCA_CC},
    {"UPC-A with Check Digit", BARCODE_UPCA_CHK},
    {"UPC-E", BARCODE_UPCE},
    {"UPC-E Composite", BARCODE_UPCE_CC},
    {"UPC-E with Check Digit", BARCODE_UPCE_CHK},
    {"UPN QR", BARCODE_UPNQR},
    {"USPS OneCode barcode", BARCODE_USPS_IMAIL},
    {"VIN (Vehicle Identification Number)", BARCODE_VIN},
}};

} // namespace

// Returns a reference to the one constant table, which lasts as long as the program, so callers
// may keep the reference or the text pointers in it. Positions here count from 0, one less than
// the index numberForIndex() takes.
const std::array<Row, kCount>& rows()
{
    return kRows;
}

// Index 51 gives row 50, "Interleaved 2 of 5", and so BARCODE_C25INTER. The way back is not
// unique: indexes 32, 34 and 36 all give BARCODE_EANX, so a caller that must remember the choice
// has to keep the index, not the number.
std::optional<int> numberForIndex(qint64 index)
{
    // As one unsigned test: 0 and negative indexes wrap far above 95.
    const quint64 row = quint64(index) - 1;
    // Index 1 becomes row 0 and index 96 becomes row 95, the last one; 97 becomes 96 and is
    // refused. Index 0 becomes 18446744073709551615 and is refused by the same test. The cast
    // comes before the subtraction, so even the lowest qint64 wraps as an unsigned number instead
    // of overflowing a signed one.
    if (row > quint64(kCount - 1))
        return std::nullopt;
    // kRows is indexed without a check of its own: the test above is what keeps row inside the
    // table.
    return kRows[row].zint;
}

} // namespace Symbologies
