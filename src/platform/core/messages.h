#pragma once

// Every text the program shows its user, in one place: the conversion's, the platform's
// (pictures, output and settings files), the window's and the command line's.
//
// The system's own language is Japanese. The command-line converter speaks English unless
// the user's locale is Japanese; the window always speaks Japanese. The edge that starts the
// program chooses the language once, before anything is shown, and every text below is then
// given whole in that language, so that no line mixes the two. Texts are UTF-8.
//
// Texts that name a cause read after the name of what failed, as a clause in lower case
// without a full stop in English ("pal1.bmp: its height is 0 pixels").

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/grey_rows.h"

namespace plotwick::messages {

enum class Language { japanese, english };

// The language every text below is given in; Japanese until the edge chooses.
void setLanguage(Language language);
Language language();

// The language of a locale given by the variables LC_ALL, LC_MESSAGES and LANG (each may be
// null): Japanese when the first of them that is set and not empty starts with "ja",
// English otherwise.
Language languageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);
// The same for this process's environment.
Language languageOfEnvironment();

// ---- The system's reasons -------------------------------------------------------------

// Why the system refused or failed an operation: our own text for the usual causes (a full
// disk, a quota, missing permission, a read-only file system, a name too long, a loop of
// links, a missing file or folder, a file where a folder should be, a folder where a file
// should be, a pipe without a reader, an existing name, a broken pipe, an input/output
// error), the C library's text for any other.
std::string systemReason(const std::error_code& error);

// ---- Pitch (the conversion) ------------------------------------------------------------

// `pitchText` is the pitch as the conversion reads it: "0." followed by the field's text.
std::string pitchNotANumber(std::string_view pitchText);
std::string pitchOutOfRange(std::string_view pitchText);
std::string pitchIsZero(std::string_view pitchText);
std::string pitchBelowMicrometre(std::string_view pitchText);
std::string pitchNotExactForRegions(std::string_view pitchText);

// ---- Output and settings files ---------------------------------------------------------

// The unnamed temporary file a conversion keeps deeper levels of regions in.
std::string temporaryFileCannotBeCreatedIn(std::string_view folder, std::string_view reason);
std::string temporaryFileCannotBeUsedIn(std::string_view folder, std::string_view reason);

// A write to an output, or its close, failed after it was opened.
std::string writeFailed(std::string_view file, std::string_view reason);
// The settings file cannot be written; `file` is its full path.
std::string settingsNotWritable(std::string_view file);
// The reasons on the second line of settingsNotWritable.
std::string settingsFileTooLarge();
std::string settingsFileUnreadable();
std::string valueHoldsLineBreak();
// The window's settings file is larger than 1 MiB: not read, not written over.
std::string settingsIgnored(std::string_view file);
// The settings folder that was there at start is gone at close.
std::string settingsFolderGone(std::string_view folder);

// What the commit of a file refused, each with the system's reason; each follows the
// file's name.
std::string cannotBeCreated(std::string_view reason);
std::string cannotBeReplaced(std::string_view reason);
std::string noTemporaryBeside(std::string_view reason);
std::string cannotPlaceWithoutReplacing(std::string_view reason);
std::string outputAppeared();
std::string outputExistsNotReplaced();
// A write that failed, following the file's name.
std::string writingFailed(std::string_view reason);
// The new file was whole, but its final rename failed.
std::string placingFailed(std::string_view file, std::string_view reason);
std::string placingFailedShort(std::string_view reason);
// A FIFO, a device or a descriptor took the first `bytes` bytes, then failed.
std::string writtenInPart(std::string_view file, std::uint64_t bytes, std::string_view reason);
std::string partWritten(std::uint64_t bytes, std::string_view reason);
// A new name whose folder takes no new file.
std::string noNewFileInFolder(std::string_view reason);
std::string waitForReaderStopped();
// After a file's name: the replaced file was another user's, the new one is the runner's.
std::string ownerChanged(std::string_view formerOwner);
// Standard output where a file's name would stand.
std::string standardOutputName();

// ---- Picture files ---------------------------------------------------------------------

// The file cannot be read at all; `reason` is a systemReason.
std::string fileCannotBeOpened(std::string_view reason);
std::string fileDoesNotExist();
std::string fileIsAFolder();
std::string fileIsNotRegular();
std::string fileSizeUnreadable(std::string_view reason);
std::string fileTooLargeForMemory();
std::string fileNoMemory();
std::string fileCannotBeRead(std::string_view reason);
// A picture to be kept whole whose pixels need more memory than the machine has.
std::string pixelsExceedMemory(std::uint64_t bytes, std::uint64_t memory);
// The file ended before the bytes its size promised when it was opened.
std::string fileShrankWhileRead(std::uint64_t sizeWhenOpened);

// What is wrong with a BMP file's headers.
std::string bmpBitmapArray();
std::string bmpNotBmp();
std::string bmpEndsInFileHeader(std::uint64_t fileSize);
std::string bmpUnknownHeaderSize(std::uint64_t headerSize);
std::string bmpEndsInHeader(std::uint64_t headerSize, std::uint64_t fileSize);
std::string bmpBadPlanes(std::uint64_t planes);
std::string bmpUnknownCompression(std::uint64_t code);
std::string bmpUnknownDepth(std::uint64_t bitCount);
std::string bmpDepthWithCompression(std::uint64_t bitCount, std::string_view compression);
std::string bmpWidthNotPositive(std::int64_t width);
std::string bmpWidthTooLarge(std::uint64_t width);
std::string bmpHeightZero();
std::string bmpHeightTooLarge(std::uint64_t height);
std::string bmpTopDownNotAllowed(std::string_view compression);
std::string bmpEndsInMasks();
std::string bmpPixelsPastEnd(std::uint64_t pixelOffset, std::uint64_t fileSize);
std::string bmpPixelsInsideHeader(std::uint64_t pixelOffset);
std::string bmpPalettePastEnd(std::uint64_t entries);
std::string bmpEndsInPixels(std::uint64_t rows, std::uint64_t stride, std::uint64_t needed,
                            std::uint64_t available);
std::string bmpNoPixelData();

// A BMP's depth and compression as the user reads them: "1 bit per pixel, uncompressed",
// "8 bits per pixel, RLE8-compressed". A depth of 0 is left out.
enum class Compression { none, colourMasks, compressed };
std::string pictureFormat(unsigned bitCount, Compression compression,
                          std::string_view compressionName);

// What is wrong with an icon or a metafile, and the extension of no picture kind.
std::string iconUnreadable();
std::string emfTooShort();
std::string emfNoHeader();
std::string emfBadHeaderSize();
std::string wmfBadChecksum();
std::string wmfTooShort();
std::string wmfNoHeader();
std::string unknownPictureExtension(std::string_view extension);
// The error a picture that cannot be loaded raises: the file's name and why.
std::string pictureCannotBeLoaded(std::string_view file, std::string_view reason);

// ---- Pictures of every format, read as grey rows ----------------------------------------
// Each follows the file's name as a clause; `format` is the format's name ("PNG", "JPEG" ...).

// The file's first bytes are those of no format that can be read.
std::string pictureKindUnknown();
// The file ends inside the picture's data.
std::string pictureTruncated(std::string_view format);
// The picture's header or data breaks the format's rules; `detail` is the decoding library's
// own words (English, as the library gives them), left out when empty.
std::string pictureDamaged(std::string_view format, std::string_view detail);
// A header whose size in pixels is 0 or larger than any picture can be.
std::string pictureSizeUnusable(std::string_view format, std::uint64_t width, std::uint64_t height);
// A picture whose one-bit form and decoding need more memory than may be used.
std::string pictureNeedsTooMuchMemory(std::string_view format, std::uint64_t width,
                                      std::uint64_t height, std::uint64_t bytes,
                                      std::uint64_t limit);
// What the BMP header checks found, which reads after the file's name: `reason` is theirs.
std::string bmpRefused(std::string_view reason);
// A kind of picture within a format that cannot be read: `what` says which.
std::string pictureKindUnsupported(std::string_view format, std::string_view what);
// An SVG whose size cannot be measured: in %, in a unit that depends on a font, or none.
std::string svgSizeInPercent();
std::string svgSizeInFontUnits();
std::string svgHasNoSize();
// The pitch an SVG is drawn at is not a length above 0.
std::string svgPitchUnusable();
// The system library that reads `format`, loaded when the first such picture is read, cannot
// be loaded (`library`, its file name) or lacks what is needed of it.
std::string decodingLibraryMissing(std::string_view format, std::string_view library);

// ---- The window (always Japanese) ------------------------------------------------------

// Message boxes: captions and buttons.
std::string errorCaption();
std::string confirmationCaption();
std::string yesButton();
std::string noButton();
std::string okButton();

// The commands' boxes.
std::string notMonochrome();
std::string outputNameMissing();
std::string overwriteQuestion(std::string_view file);
std::string conversionDone();
std::string conversionFailed();

// The progress dialog of a conversion that takes long.
std::string progressCaption();
std::string progressText();
// The same dialog while a picture that is slow to read is opened.
std::string readingCaption();
std::string readingText();
std::string cancelButton();

// Captions of the controls and the dialogs.
std::string apertureLabel();
std::string openButton();
std::string convertButton();
std::string outputNameLabel();
std::string browseButton();
std::string regionsCheckBox();
// The RS-274X choices beside it. A Japanese board house speaks of シルク, 銅箔 and
// ソルダーレジスト, and of the 表面 and 裏面 of the board.
std::string layerLegend();
std::string layerCopper();
std::string layerSoldermask();
std::string layerOther();
std::string layerTip();
std::string sideTop();
std::string sideBottom();
std::string sideTip();
std::string mirrorCheckBox();
std::string mirrorTip();
std::string negativeCheckBox();
std::string negativeTip();
std::string attributesCheckBox();
std::string attributesTip();
std::string openPictureTitle();
std::string strokesSaveFilter();
std::string regionsSaveFilter();
std::string allPicturesFilter();
std::string bitmapFilter();
std::string iconFilter();
std::string enhancedMetafileFilter();
std::string metafileFilter();
// The kinds that are made one-bit on opening, one entry each, after the four above.
std::vector<std::string> readPictureFilters();

// ---- About a picture: its size, resolution and the board house's minimum ---------------

// The words of the window's readout line; its layout is the readout's (figures come as texts,
// counts as numbers). Pairs of X and Y figures: "127×64".
std::string readoutPair(std::string_view x, std::string_view y);
// "127×64 px" and "127×64 px = 32.3×16.3 mm".
std::string readoutPixels(std::string_view pixels);
std::string readoutPixelsAndMillimetres(std::string_view pixels, std::string_view millimetres);
// "300 dpi = 0.0847 mm".
std::string readoutResolution(std::string_view dotsPerInch, std::string_view millimetres);
// "最小 0.15 mm: OK", or with what is too thin or too narrow:
// "最小 0.15 mm: 線 0.0508 mm 細すぎ 1,234 px、隙間 OK" (the counts as the window writes them).
std::string readoutMinimumPasses(std::string_view minimum);
std::string readoutMinimumFails(std::string_view minimum, std::string_view lines,
                                std::string_view gaps);
// The lines' and the gaps' parts of a minimum that fails: "線 OK", "線 0.0508 mm 細すぎ 1,234 px",
// "隙間 OK", "隙間 0.0254 mm 狭すぎ 56 px"; the counts come with their thousands separators.
std::string readoutLinesPass();
std::string readoutThinLines(std::string_view thinnest, std::string_view pixels);
std::string readoutGapsPass();
std::string readoutNarrowGaps(std::string_view narrowest, std::string_view pixels);
// What stands between the readout's parts.
std::string readoutSeparator();
// The zoom of the display for one screen pixel standing for `factor` picture pixels:
// "100%", "50%", "12.5%", "3.12%" (three digits, a tie to the even one).
std::string zoomReadout(int factor);

// The display's and the readout's commands, and their boxes.
std::string zoomIn();
std::string zoomOut();
std::string naturalSize();
std::string fitToWindow();
// The display's bars that show where it stands on a larger picture.
std::string showViewPlace();
// The zoom of the display for one picture pixel taking `magnification` screen pixels a side:
// "200%", "1600%".
std::string magnifiedZoomReadout(int magnification);
std::string pitchFromResolution();
std::string setMinimumWidth();
std::string readoutCommandsTip();
std::string minimumWidthTitle();
std::string minimumWidthLabel();
std::string pictureHasNoResolution();
// A resolution whose pixel is 1 mm or more, which the pitch field cannot hold: "解像度 10 dpi
// のピクセルの大きさ 2.54 mm は ...".
std::string resolutionTooCoarse(std::string_view dotsPerInch, std::string_view millimetres);

// The mark on the display while it shows the picture mirrored or negative, as it will be
// written, not as the file holds it; at least one of the two.
std::string displayDiffersMark(bool mirrored, bool negative);

// The pictures opened last, beside the open button, and one of them that has gone.
std::string recentPicturesTip();
std::string recentPictureGone(std::string_view path);

// The window's status bar. A picture's format: "BMP 1ビット", "BMP 8ビット RLE8" (the
// compression's name, empty for none), an icon's, a metafile's.
std::string bmpFormatText(std::uint16_t bitCount, std::string_view compression);
// A picture read by the decoders, with the format's name as they give it: one stored one-bit,
// "PNG 1ビット"; one made one-bit before it is shown and converted, with what its file stores,
// "PNG 8ビット グレー → 1ビット化", "PNG 32ビット カラー 透過付き → 1ビット化",
// "GIF 8ビット パレット → 1ビット化", or "SVG → 1ビット化" for one drawn at the pitch.
std::string reducedFormatText(const platform::PictureFacts& facts);
std::string iconFormatText();
std::string metafileFormatText();
// The open picture: "logo.bmp  1,200×800 px  BMP 1ビット", from its width and height as
// the window writes counts; without the size (empty) when the file gives none.
std::string pictureStatus(std::string_view name, std::string_view width, std::string_view height,
                          std::string_view format);
// A picture that could not be opened, and the one that stays open and is converted; `kept`
// empty when there is none.
std::string openFailedStatus(std::string_view failed, std::string_view kept);
// A conversion's output: "/home/me/logo.grb に書き込みました (12,345 バイト)"; without the
// size for an output that is no plain file (a FIFO, a device).
std::string writtenStatus(std::string_view path, std::optional<std::string_view> bytes);

// The words of the converter's report of a picture, one line each; its layout is the report's.
// Pairs of X and Y figures: "127 x 64" ("127 × 64" in Japanese).
std::string reportPair(std::string_view x, std::string_view y);
// "logo.bmp: 127 x 64 pixels".
std::string reportPixels(std::string_view fileName, std::string_view pixels);
// "size at 0.254 mm per pixel: 32.3 x 16.3 mm".
std::string reportSize(std::string_view pitchText, std::string_view millimetres);
// "resolution: 300 dpi = 0.0847 mm per pixel", or "resolution: none".
std::string reportResolution(std::string_view dotsPerInch, std::string_view millimetres);
std::string reportNoResolution();
// "minimum 0.15 mm (6 pixels): OK", or with what is too thin or too narrow:
// "minimum 0.15 mm (6 pixels): thinnest line 0.0508 mm, 1234 pixels too thin; gaps OK".
std::string reportMinimumPasses(std::string_view minimum, std::int32_t side);
std::string reportMinimumFails(std::string_view minimum, std::int32_t side, std::string_view lines,
                               std::string_view gaps);
// Their parts: "lines OK", "thinnest line 0.0508 mm, 1234 pixels too thin", "gaps OK",
// "narrowest gap 0.0254 mm, 56 pixels too narrow".
std::string reportLinesPass();
std::string reportThinLines(std::string_view thinnest, std::uint64_t pixels);
std::string reportGapsPass();
std::string reportNarrowGaps(std::string_view narrowest, std::uint64_t pixels);
// For a picture that is not an uncompressed one-bit BMP.
std::string reportNotChecked();

// ---- The command line ------------------------------------------------------------------

std::string usageHint();  // follows every usage error
std::string optionNeedsValue(std::string_view option);
std::string unknownFormat(std::string_view letter);
std::string unknownOption(std::string_view option);
std::string unusableAperture(std::string_view value);
std::string unusablePitch(std::string_view value, std::string_view problem);
std::string noInputPicture();
// The RS-274X choices on the command line.
std::string unknownLayer(std::string_view value);
std::string unknownSide(std::string_view value);
std::string unusableCopperLayers(std::string_view value, int most);
std::string choiceNeedsRegions(std::string_view option);
std::string tooManyFileNames();
std::string emptyOutputName();
std::string unusableMinimum(std::string_view value);
std::string infoTakesNoOutput();
std::string helpText();

// ---- Placement, names, sets and the board house ----------------------------------------
std::string emptySetName();
std::string unknownNameStyle(std::string_view value);
std::string unusableOrigin(std::string_view value);
std::string unusableBoard(std::string_view value);
// `words`: the houses' command-line names, joined by ", ".
std::string unknownHouse(std::string_view value, std::string_view words);
// The warnings that do not stop a conversion; each follows "plotwick-convert: warning: " on
// the command line and stands in the window's status line.
std::string warningPrefix();
std::string emptyLayer();  // "no dark pixel: the layer is empty"
std::string ignoredSourceDateEpoch(std::string_view value);
// The minimum check's report line (`finding`), when it finds what the house would refuse.
std::string belowMinimum(std::string_view house, std::string_view finding);
std::string coverageAboveLimit(std::string_view house, double share, double limit);
// The words of the report of what a board house asks, a line or a part each; its layout is
// the house report's (figures come as texts, lengths in millimetres, shares in per cent).
// "board house: JLCPCB (standard)", followed by the layer's part: " (legend): line 0.15 mm,
// gap 0.15 mm" ("-" for a value the house does not give), or " (no values for this layer)".
std::string reportHouse(std::string_view title);
std::string reportHouseLayer(std::string_view layer, const std::optional<std::string>& line,
                             const std::optional<std::string>& gap);
std::string reportHouseHasNoValues();
// "text height: at least 1 mm (advice: a picture's text cannot be measured)".
std::string reportTextHeight(std::string_view height);
// "coverage: 12.5 % of the frame" (or "of the board"), followed by its limit's part:
// " (at most 25 %)" or " (above the limit of 25 %)".
std::string reportCoverage(std::string_view share, bool ofBoard);
std::string reportCoverageLimit(std::string_view limit, bool exceeded);
// The window's placement and house row.
std::string originLabel();
std::string originTip();
std::string houseLabel();
std::string houseTip();
std::string noHouse();
// The readout found lines or gaps below the minimum.
std::string belowMinimumInReadout();

// Why a conversion did not write its output; each follows "<file>: ".
std::string notAMonoBmp(std::string_view format);
std::string outputIsInput();
std::string outputExists();
std::string outputNotReplaced(std::string_view why);
// The same where no file of the name was there: nothing was made.
std::string noFileMade(std::string_view why);
std::string nameLongerThan(std::size_t characters);

// ---- Making a picture one-bit ---------------------------------------------------------

// How a picture is made one-bit, as --info says it after "one bit: ".
enum class ReductionKind {
    storedOneBit,
    threshold,
    automaticThreshold,
    ordered,
    diffusion,
    halftone
};
// `threshold` for the two thresholds; `cellPixels` and `minimumPixels` for the halftone.
std::string reductionReport(ReductionKind kind, int threshold, std::int32_t cellPixels,
                            std::int32_t minimumPixels);
// The report's line of it: "one bit: " and the reductionReport().
std::string reportReduction(std::string_view how);
// The command line's options of it.
std::string unusableThreshold(std::string_view value);
std::string unknownDither(std::string_view value);
std::string thresholdWithDither(std::string_view dither);
// The window's row of it (always Japanese).
std::string reductionLabel();
std::string reductionAutomatic();
std::string reductionThreshold();
std::string reductionOrdered();
std::string reductionDiffusion();
std::string reductionHalftone();
std::string reductionTip();
std::string thresholdTip();
std::string showOriginalCheckBox();
std::string showOriginalTip();
// What the status bar says of the picture shown.
std::string reducedStatus(std::string_view format, std::string_view how);
std::string storedOneBitStatus(std::string_view format);

// The line on a terminal while a conversion takes long, after "plotwick-convert: ": the share
// of the picture's rows read so far, 0 to 100.
std::string conversionProgress(int percent);

}  // namespace plotwick::messages
