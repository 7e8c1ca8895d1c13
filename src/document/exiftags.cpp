/*
 * Looks up a fixed list of metadata tags in a picture file and returns those that have a value as
 * rows for display or further use. The caller passes a tag list, such as the one names() supplies,
 * and a prefix to read(), which builds one key per tag and asks the image library for them all in
 * a single call. Keys and answers are matched by position, and isMissing() decides which answers
 * are dropped. Nothing is kept between calls except the constant tag list, so read() can be called
 * for different files in any order.
 */
#include "document/exiftags.h"

#include "platform/imagelibrary.h"
#include "platform/logging.h"

#include <QFileInfo>

namespace ExifTags {

// Built on the first call and shared by reference afterwards. When this list is given to read(),
// its order is the order of the rows. Entries go to the library letter for letter behind the
// prefix, so changing a spelling such as "SubIFD" or "ExtraSample" changes which tag is asked for.
// Repeated names are not merged: "CFAPattern" stands here twice and is asked for twice.
const QStringList& names()
{
    static const QStringList list = {
        "GPSLatitudeRef", "GPSLatitude", "GPSLongitudeRef", "GPSLongitude", "GPSAltitudeRef",
        "GPSAltitude", "GPSTimeStamp", "GPSSatellites", "GPSStatus", "GPSMeasureMode", "GPSDOP",
        "GPSSpeedRef", "GPSSpeed", "GPSTrackRef", "GPSTrack", "GPSImgDirectionRef", "GPSImgDirection",
        "GPSMapDatum", "GPSDestLatitudeRef", "GPSDestLatitude", "GPSDestLongitudeRef",
        "GPSDestLongitude", "GPSDestBearingRef", "GPSDestBearing", "GPSDestDistanceRef",
        "GPSDestDistance", "GPSDateStamp", "ImageWidth", "ImageLength", "BitsPerSample", "Compression",
        "PhotometricInterpretation", "FillOrder", "DocumentName", "ImageDescription", "Make", "Model",
        "StripOffsets", "Orientation", "SamplesPerPixel", "RowsPerStrip", "StripByteCounts",
        "MinSampleValue", "MaxSampleValue", "XResolution", "YResolution", "PlanarConfiguration",
        "PageName", "XPosition", "YPosition", "FreeOffsets", "FreeByteCounts", "GrayResponseUnit",
        "GrayResponseCurve", "T4Options", "T6Options", "ResolutionUnit", "TransferFunction",
        "Software", "DateTime", "Artist", "HostComputer", "Predictor", "WhitePoint",
        "PrimaryChromaticities", "ColorMap", "HalfToneHints", "TileWidth", "TileLength", "TileOffsets",
        "TileByteCounts", "SubIFD", "InkSet", "InkNames", "NumberOfInks", "DotRange", "TargetPrinter",
        "ExtraSample", "SampleFormat", "SMinSampleValue", "SMaxSampleValue", "TransferRange",
        "ClipPath", "XClipPathUnits", "YClipPathUnits", "Indexed", "JPEGTables", "OPIProxy",
        "JPEGProc", "JPEGInterchangeFormat", "JPEGInterchangeFormatLength", "JPEGRestartInterval",
        "JPEGLosslessPredictors", "JPEGPointTransforms", "JPEGQTables", "JPEGDCTables", "JPEGACTables",
        "YCbCrCoefficients", "YCbCrSubSampling", "YCbCrPositioning", "ReferenceBlackWhite",
        "ExtensibleMetadataPlatform", "Gamma", "ICCProfileDescriptor", "SRGBRenderingIntent",
        "ImageTitle", "ResolutionXUnit", "ResolutionYUnit", "ResolutionXLengthUnit",
        "ResolutionYLengthUnit", "PrintFlags", "PrintFlagsVersion", "PrintFlagsCrop",
        "PrintFlagsBleedWidth", "PrintFlagsBleedWidthScale", "HalftoneLPI", "HalftoneLPIUnit",
        "HalftoneDegree", "HalftoneShape", "HalftoneMisc", "HalftoneScreen", "JPEGQuality", "GridSize",
        "ThumbnailFormat", "ThumbnailWidth", "ThumbnailHeight", "ThumbnailColorDepth",
        "ThumbnailPlanes", "ThumbnailRawBytes", "ThumbnailSize", "ThumbnailCompressedSize",
        "ColorTransferFunction", "ThumbnailData", "ThumbnailImageWidth", "ThumbnailImageHeight",
        "ThumbnailBitsPerSample", "ThumbnailCompression", "ThumbnailPhotometricInterp",
        "ThumbnailImageDescription", "ThumbnailEquipMake", "ThumbnailEquipModel",
        "ThumbnailStripOffsets", "ThumbnailOrientation", "ThumbnailSamplesPerPixel",
        "ThumbnailRowsPerStrip", "ThumbnailStripBytesCount", "ThumbnailResolutionX",
        "ThumbnailResolutionY", "ThumbnailPlanarConfig", "ThumbnailResolutionUnit",
        "ThumbnailTransferFunction", "ThumbnailSoftwareUsed", "ThumbnailDateTime", "ThumbnailArtist",
        "ThumbnailWhitePoint", "ThumbnailPrimaryChromaticities", "ThumbnailYCbCrCoefficients",
        "ThumbnailYCbCrSubsampling", "ThumbnailYCbCrPositioning", "ThumbnailRefBlackWhite",
        "ThumbnailCopyRight", "LuminanceTable", "ChrominanceTable", "FrameDelay", "LoopCount",
        "PixelUnit", "PixelPerUnitX", "PixelPerUnitY", "PaletteHistogram", "RelatedImageFileFormat",
        "ImageID", "Matteing", "DataType", "ImageDepth", "TileDepth", "CFARepeatPatternDim",
        "CFAPattern", "BatteryLevel", "Copyright", "ExposureTime", "FNumber", "IPTC/NAA",
        "IT8RasterPadding", "IT8ColorTable", "ImageResourceInformation", "ExifOffset",
        "InterColorProfile", "ExposureProgram", "SpectralSensitivity", "GPSInfo", "ISOSpeedRatings",
        "OECF", "ExifVersion", "DateTimeOriginal", "DateTimeDigitized", "ComponentsConfiguration",
        "CompressedBitsPerPixel", "ShutterSpeedValue", "ApertureValue", "BrightnessValue",
        "ExposureBiasValue", "MaxApertureValue", "SubjectDistance", "MeteringMode", "LightSource",
        "Flash", "FocalLength", "MakerNote", "UserComment", "SubSecTime", "SubSecTimeOriginal",
        "SubSecTimeDigitized", "FlashPixVersion", "ColorSpace", "ExifImageWidth", "ExifImageLength",
        "InteroperabilityOffset", "FlashEnergy", "SpatialFrequencyResponse", "Noise",
        "FocalPlaneXResolution", "FocalPlaneYResolution", "FocalPlaneResolutionUnit", "ImageNumber",
        "SecurityClassification", "ImageHistory", "SubjectLocation", "ExposureIndex",
        "TIFF_EPStandardID", "SensingMethod", "FileSource", "SceneType", "CFAPattern",
        "CustomRendered", "ExposureMode", "WhiteBalance", "DigitalZoomRatio", "FocalLengthIn35mmFilm",
        "SceneCaptureType", "GainControl", "Contrast", "Saturation", "Sharpness",
        "DeviceSettingDescription", "SubjectDistanceRange", "ImageUniqueID",
    };
    return list;
}

// The comparison is exact and case-sensitive: "unknown" counts as missing, while "Unknown" or a
// single space is kept as a value. A tag whose real text is "unknown" cannot be told from an
// absent one.
bool isMissing(const QString& value)
{
    return value.isEmpty() || value == QLatin1String("unknown");
}

// An empty optional means the file could not be asked: the path was refused or the library gave no
// answer. An empty list means it was asked and none of the tags had a value. Callers should keep
// the two apart.
std::optional<QList<Row>> read(const QString& path, const QString& type, const QString& prefix,
                               const QStringList& names)
{
    // Only an existing local file reaches the library.
    const QFileInfo info(path);
    // A relative name such as "a.jpg" is refused even if it exists, because its meaning would
    // depend on the working directory. isFile() also turns away folders, but follows a link to a
    // regular file.
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile()) {
        qCInfo(lcDocument).noquote() << "EXIF: no such file:" << path;
        return std::nullopt;
    }
    // The prefix is put in front as given, with no separator added: "exif:" and "Model" make
    // "exif:Model", so a colon has to be part of the prefix.
    QStringList keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.append(prefix + name);
    // One request for all the keys, rather than one per tag. The answers carry no names, so the
    // order of keys must not change between here and the loop.
    const std::optional<QStringList> values = ImageLibrary::instance().attributes(path, keys);
    if (!values)
        return std::nullopt;
    QList<Row> rows;
    // The shorter list ends the loop: with three keys and two values the third key gives no row,
    // and values->at(i) stays within range.
    for (qsizetype i = 0; i < keys.size() && i < values->size(); ++i) {
        // For the values "", "unknown" and "72/1" only the third gives a row. The row holds the
        // full key with its prefix, not the bare tag name, and the caller's type text unchanged.
        if (!isMissing(values->at(i)))
            rows.append({type, keys.at(i), values->at(i)});
    }
    // Rows keep the order of the names passed in, with the missing ones left out, so a row's index
    // is not an index into names.
    return rows;
}

} // namespace ExifTags
