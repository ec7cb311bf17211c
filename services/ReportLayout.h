#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <stdexcept>

// A print layout read from a data file (layouts/<Name>.json). Positions and
// sizes are in twips (1/1440 inch); font sizes in points.
//
// File format (JSON object):
//   "name"     report name, e.g. "DRExpenseThis" (defaults to the file name)
//   "caption"  default job caption (the job may set another one)
//   "width"    report width in twips
//   "page"     { "paper": "receipt" | "A4" | "A5" | "Letter",
//                "orientation": "portrait" | "landscape",
//                "paperWidthMm": receipt roll width (default: width + margins),
//                "paperHeightMm": receipt page height; 0 or absent = one
//                                 continuous page as long as the content,
//                "margins": { "left", "top", "right", "bottom" } in twips }
//   "font"     report font { "face", "size", "bold", "italic", "underline" };
//              controls without a font of their own use it
//   "sections" object keyed by section name: "Section4" report header,
//              "Section2" page header, "Section1" detail, "Section3" page
//              footer, "Section5" report footer; each { "height", "controls": [...] }
//   control    { "type": "label" | "textbox" | "line", "name", "left", "top",
//                "width", "height", "align": "left" | "right" | "center",
//                "font": {...}, "canGrow": bool, "visible": bool }
//              label:   "caption"; "%p" and "%P" print the page number and page count
//              textbox: "field", "format", "formatKind": "custom" | "general"
//                       (only a custom format is applied)
//              line:    a horizontal rule from left to left + width; "lineWidth" in twips
// Control names are unique in the report.

struct ReportFont
{
    QString face;
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ReportControlType { Label, TextBox, Line };
enum class ReportAlign { Left, Right, Center };

struct ReportControl
{
    ReportControlType type = ReportControlType::Label;
    QString name;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    ReportAlign align = ReportAlign::Left;
    std::optional<ReportFont> font; // empty: the report's font
    bool canGrow = false;
    bool visible = true;
    QString caption; // label
    QString field; // text box
    QString format; // text box
    bool formatCustom = false; // text box: the format applies only when custom
    int lineWidth = 15; // line
};

struct ReportSection
{
    QString name;
    int height = 0;
    QVector<ReportControl> controls;

    int indexOf(const QString &controlName) const; // case-insensitive; -1 when absent
};

enum class ReportPaper { Receipt, A4, A5, Letter };

struct ReportLayout
{
    // Section names and their roles.
    static inline const QString Detail = QStringLiteral("Section1");
    static inline const QString PageHeader = QStringLiteral("Section2");
    static inline const QString PageFooter = QStringLiteral("Section3");
    static inline const QString ReportHeader = QStringLiteral("Section4");
    static inline const QString ReportFooter = QStringLiteral("Section5");
    static const QStringList &sectionNames();

    QString name;
    QString caption;
    int width = 2400;
    ReportPaper paper = ReportPaper::Receipt;
    bool landscape = false;
    double paperWidthMm = 0; // receipt: 0 = width + margins
    double paperHeightMm = 0; // receipt: 0 = continuous
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    ReportFont font;
    QVector<ReportSection> sections; // always the five, in the order Section4, 2, 1, 3, 5

    ReportSection *section(const QString &sectionName);
    const ReportSection *section(const QString &sectionName) const;

    // Reads a layout file; raises ReportError on a missing or malformed file.
    static ReportLayout fromFile(const QString &fileName);
    static ReportLayout fromJson(const QByteArray &json, const QString &defaultName = QString());
};
