#include "document/exiftags.h"

#include "platform/logging.h"
#include "platform/magicksetup.h"

#include <QFile>
#include <QFileInfo>
#include <Magick++.h>

namespace ExifTags {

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

bool isMissing(const QString& value)
{
    return value.isEmpty() || value == QLatin1String("unknown");
}

QList<Row> lookup(Magick::Image& image, const QString& type, const QString& prefix,
                  const QStringList& names)
{
    QList<Row> rows;
    for (const QString& name : names) {
        const QString key = prefix + name;
        const std::string raw = image.attribute(key.toStdString());
        const QString value = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        if (!isMissing(value))
            rows.append({type, key, value});
    }
    return rows;
}

std::optional<Magick::Image> readFile(const QString& path)
{
    // Only an existing local file reaches the library.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile()) {
        qCInfo(lcDocument).noquote() << "EXIF: no such file:" << path;
        return std::nullopt;
    }
    try {
        MagickSetup::ReadPermit permit(path);
        Magick::Image image;
        image.quiet(true);
        image.ping(QFile::encodeName(path).toStdString());
        return image;
    } catch (const std::exception& e) {
        qCWarning(lcDocument).noquote() << "EXIF: cannot read" << path << ":" << e.what();
        return std::nullopt;
    }
}

} // namespace ExifTags
