/*
 * Defines the file types that dialogs offer and drops accept, turns a type's extension list into a
 * Qt filter entry or a file name test, and keeps a registry searched by name. The two _Initialize
 * functions build the types through define, which puts each object in a file-level slot and
 * registers its address. The accessors read those slots, so they give null until the matching
 * _Initialize has run. The slots own the objects and the registry holds bare pointers to them.
 */
#include "app/filetypes.h"

#include <QFileInfo>
#include <memory>

namespace {

// The adjacent literals join into one string, so every row but the last must end with ";" or two
// extensions would fuse into one.
const char* const kLoadExtensions =
    ".APP1;.APP1JPEG;.ART;.ARW;.AVS;.B;.BIE;.BIGTIFF;.BMP;.C;"
    ".CALS;.CAPTION;.CIN;.CLIPBOARD;.CMYK;.CMYKA;.CR2;.CRW;.CUR;.CUT;"
    ".DCM;.DCR;.DCX;.DNG;.DPX;.EMF;.EPDF;.EPI;.EPS;.EPSF;"
    ".EPSI;.EPT;.EPT2;.EPT3;.ERF;.EXIF;.FAX;.FILE;.FITS;.FRACTAL;"
    ".FTP;.G;.GIF;.GIF87;.GRADIENT;.GRAY;.GRAYA;.HRZ;.HTTP;.ICB;"
    ".ICC;.ICM;.ICO;.ICON;.IDENTITY;.IMAGE;.IPTC;.IPTCTEXT;.IPTCWTEXT;.JBG;"
    ".JBIG;.JNG;.JNX;.JPEG;.JPG;.K;.K25;.KDC;.LABEL;.M;"
    ".MAC;.MAP;.MAT;.MEF;.MIFF;.MNG;.MONO;.MPC;.MRW;.MSL;"
    ".MTV;.MVG;.NEF;.NULL;.O;.ORF;.OTB;.P7;.PAL;.PALM;"
    ".PAM;.PBM;.PCD;.PCDS;.PCT;.PCX;.PDB;.PEF;.PFA;.PFB;"
    ".PGM;.PICON;.PICT;.PIX;.PLASMA;.PNG;.PNG00;.PNG24;.PNG32;.PNG48;"
    ".PNG64;.PNG8;.PNM;.PPM;.PS;.PTIF;.PWP;.R;.RAF;.RAS;"
    ".RGB;.RGBA;.RLA;.RLE;.SCT;.SFW;.SGI;.SR2;.SRF;.STEGANO;"
    ".SUN;.SVG;.SVGZ;.TEXT;.TGA;.TIFF;.TIF;.TILE;.TIM;.TOPOL;"
    ".TTF;.TXT;.UYVY;.VDA;.VICAR;.VID;.VIFF;.VST;.WBMP;.WEBP;"
    ".WMF;.WMFWIN32;.WPG;.X3F;.XBM;.XC;.XCF;.XMP;.XPM;.XV;"
    ".Y;.YUV";

// filter() keeps this order, so *.PNG and *.png come first in the entry.
const char* const kSaveExtensions =
    ".PNG;.APP1;.APP1JPEG;.ART;.AVS;.B;.BIE;.BIGTIFF;.BMP;.BMP2;"
    ".BMP3;.BRF;.C;.CALS;.CIN;.CLIPBOARD;.CMYK;.CMYKA;.DCX;.DPX;"
    ".EPDF;.EPI;.EPS;.EPS2;.EPS3;.EPSF;.EPSI;.EPT;.EPT2;.EPT3;"
    ".EXIF;.FAX;.FITS;.G;.GIF;.GIF87;.GRAY;.GRAYA;.HISTOGRAM;.HTML;"
    ".ICB;.ICC;.ICM;.INFO;.IPTC;.IPTCTEXT;.IPTCWTEXT;.ISOBRL;.ISOBRL6;.JBG;"
    ".JBIG;.JNG;.JPEG;.JPG;.K;.M;.M2V;.MAP;.MAT;.MATTE;"
    ".MIFF;.MNG;.MONO;.MPC;.MPEG;.MPG;.MSL;.MTV;.MVG;.NULL;"
    ".O;.OTB;.P7;.PAL;.PAM;.PBM;.PCD;.PCDS;.PCL;.PCT;"
    ".PCX;.PDB;.PGM;.PICON;.PICT;.PNG00;.PNG24;.PNG32;.PNG48;.PNG64;"
    ".PNG8;.PNM;.PPM;.PREVIEW;.PS;.PS2;.PS3;.PTIF;.R;.RAS;"
    ".RGB;.RGBA;.SGI;.SHTML;.SUN;.TEXT;.TGA;.TIFF;.TXT;.UBRL;"
    ".UBRL6;.UIL;.UYVY;.VDA;.VICAR;.VID;.VIFF;.VST;.WBMP;.WEBP;"
    ".XBM;.XMP;.XPM;.XV;.Y;.YUV";

const QString kAllPattern = QStringLiteral("*.*");

// A function-local static is built on the first call, so the list exists before anything is added
// to it.
QList<const FileType*>& registry()
{
    static QList<const FileType*> types;
    return types;
}

// Builds one type with the given values, keeps it in slot, and registers it.
void define(std::unique_ptr<FileType>& slot, const QString& name, const QString& extensions,
            const QString& macType, const QString& conformsTo, const QString& uti)
{
    // Filling a slot twice would destroy an object the registry still points to; the checks at the
    // top of both _Initialize functions prevent that.
    slot = std::make_unique<FileType>();
    slot->Name = name;
    slot->Extensions = extensions;
    slot->MacType = macType;
    slot->MacCreator.clear();
    slot->MIMEType.clear();
    slot->Imported = true;
    slot->ConformsTo = conformsTo;
    slot->UTI = uti;
    FileTypeRegistry::add(slot.get());
}

std::unique_ptr<FileType> pLoadAll, pSaveAll, pTextPlain, pAllFiles, pPdf, pText;

} // namespace

QStringList FileType::extensionList() const
{
    return Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString FileType::filter() const
{
    // For the name "text/plain" and ".txt;.text" the result is "text/plain (*.TXT *.txt *.TEXT
    // *.text)".
    QStringList patterns;
    for (const QString& ext : extensionList()) {
        if (ext == kAllPattern) {
            patterns << QStringLiteral("*");
            continue;
        }
        const QString upper = QLatin1Char('*') + ext.toUpper();
        const QString lower = QLatin1Char('*') + ext.toLower();
        patterns << upper;
        // An extension without letters is the same in both cases and is listed once.
        if (lower != upper)
            patterns << lower;
    }
    return Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool FileType::matches(const QString& fileName) const
{
    // The folder is cut off first, so the length test below measures the file name alone.
    const QString name = QFileInfo(fileName).fileName();
    for (const QString& ext : extensionList()) {
        if (ext == kAllPattern)
            return true;
        // Something must stand before the extension: "a.PNG" matches ".png", but a file named just
        // ".png" does not.
        if (name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString fileDialogFilter(std::initializer_list<const FileType*> types)
{
    QStringList entries;
    for (const FileType* t : types) {
        // A null type, such as an accessor gives before its _Initialize, adds no entry.
        if (t)
            entries << t->filter();
    }
    return entries.join(QStringLiteral(";;"));
}

namespace FileTypeRegistry {

void add(const FileType* type)
{
    // Duplicates are judged by address, not by name, so two distinct types may both be registered
    // as "text/plain".
    if (!registry().contains(type))
        registry().append(type);
}

const FileType* find(const QString& name)
{
    // Where names repeat, the type registered first wins.
    for (const FileType* t : std::as_const(registry())) {
        if (t->Name == name)
            return t;
    }
    return nullptr;
}

QStringList names()
{
    QStringList out;
    for (const FileType* t : std::as_const(registry()))
        out << t->Name;
    return out;
}

} // namespace FileTypeRegistry

void FileTypes1::_Initialize()
{
    // pLoadAll is the first slot filled and stands for all five here, so a repeated call changes
    // nothing and pointers already handed out stay valid.
    if (pLoadAll)
        return;
    const QString data = QStringLiteral(", public.data");
    define(pLoadAll, QStringLiteral("Load/Images"), QString::fromLatin1(kLoadExtensions), {}, data, {});
    define(pSaveAll, QStringLiteral("Save/Images"), QString::fromLatin1(kSaveExtensions), {}, data, {});
    define(pTextPlain, QStringLiteral("text/plain"), QStringLiteral(".txt;.text"), QStringLiteral("TEXT"),
           data, QStringLiteral("public.text"));
    define(pAllFiles, QStringLiteral("All/*.*"), kAllPattern, {}, data, {});
    define(pPdf, QStringLiteral("PDF File/pdf"), QStringLiteral(".pdf"), QStringLiteral("PDF "),
           QStringLiteral("public.data, public.composite-content"), QStringLiteral("com.adobe.pdf"));
}

const FileType* FileTypes1::LoadAll() { return pLoadAll.get(); }
const FileType* FileTypes1::SaveAll() { return pSaveAll.get(); }
const FileType* FileTypes1::TextPlain() { return pTextPlain.get(); }
const FileType* FileTypes1::AllFiles() { return pAllFiles.get(); }
const FileType* FileTypes1::Pdf() { return pPdf.get(); }

void FileTypeGroup1::_Initialize()
{
    if (pText)
        return;
    define(pText, QStringLiteral("text/plain"), QStringLiteral(".txt;.text"), QStringLiteral("TEXT"),
           QStringLiteral("public.data, public.content"), QStringLiteral("public.text"));
}

const FileType* FileTypeGroup1::Text() { return pText.get(); }
