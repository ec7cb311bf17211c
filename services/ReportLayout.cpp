/*
 * Builds a ReportLayout from a JSON description and looks up its sections and controls by name.
 * fromFile reads the file and hands its bytes to fromJson, which reads the page settings, the
 * report font and each section's controls. Each value is checked as it is read, and the first bad
 * one throws a ReportError failure with a user-facing message. Sections are produced in
 * sectionNames order, one per name, whether or not the JSON has them, and control names must be
 * unique across the whole report, ignoring case.
 */
#include "ReportLayout.h"

#include "ReportError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

int ReportSection::indexOf(const QString &controlName) const
{
    // A linear, case-insensitive scan that returns the first match, or -1.
    for (int i = 0; i < controls.size(); ++i) {
        if (controls[i].name.compare(controlName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QStringList &ReportLayout::sectionNames()
{
    // This order is also the order of sections in every layout that fromJson builds.
    static const QStringList names{ReportHeader, PageHeader, Detail, PageFooter, ReportFooter};
    return names;
}

ReportSection *ReportLayout::section(const QString &sectionName)
{
    // Returns a pointer into sections, which stays valid only while that list is not resized.
    for (auto &s : sections) {
        if (s.name.compare(sectionName, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const ReportSection *ReportLayout::section(const QString &sectionName) const
{
    // The non-const lookup does not modify the layout, so the cast only shares its code.
    return const_cast<ReportLayout *>(this)->section(sectionName);
}

namespace {

int twips(const QJsonObject &o, const char *key, int fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing or non-number value gives the fallback; numbers are rounded to whole twips, so
    // 15.6 reads 16.
    return v.isDouble() ? qRound(v.toDouble()) : fallback;
}

ReportFont readFont(const QJsonObject &o, const ReportFont &base)
{
    ReportFont f = base;
    // Only the keys present override the base, so a font object holding just 'bold' keeps the base
    // face and size.
    if (o.contains(QLatin1String("face")))
        f.face = o.value(QLatin1String("face")).toString();
    if (o.contains(QLatin1String("size")))
        f.size = o.value(QLatin1String("size")).toDouble(base.size);
    if (o.contains(QLatin1String("bold")))
        f.bold = o.value(QLatin1String("bold")).toBool();
    if (o.contains(QLatin1String("italic")))
        f.italic = o.value(QLatin1String("italic")).toBool();
    if (o.contains(QLatin1String("underline")))
        f.underline = o.value(QLatin1String("underline")).toBool();
    // Size is checked after merging, so a base with no positive size fails unless the object sets
    // one.
    if (f.size <= 0)
        throw ReportError::failed(QStringLiteral("字体大小无效：%1").arg(f.size));
    return f;
}

ReportAlign readAlign(const QString &text, const QString &control)
{
    const QString a = text.trimmed().toLower();
    // A missing or empty align reads as left, and 'centre' is accepted as a spelling of center.
    if (a.isEmpty() || a == QLatin1String("left"))
        return ReportAlign::Left;
    if (a == QLatin1String("right"))
        return ReportAlign::Right;
    if (a == QLatin1String("center") || a == QLatin1String("centre"))
        return ReportAlign::Center;
    throw ReportError::failed(QStringLiteral("控件 %1 的对齐方式无效：%2").arg(control, text));
}

ReportControl readControl(const QJsonObject &o, const ReportFont &reportFont)
{
    ReportControl c;
    c.name = o.value(QLatin1String("name")).toString().trimmed();
    // The name is trimmed first, so a blank name fails too.
    if (c.name.isEmpty())
        throw ReportError::failed(QStringLiteral("布局中有未命名的控件"));
    // The type is matched ignoring case after trimming.
    const QString type = o.value(QLatin1String("type")).toString().trimmed().toLower();
    if (type == QLatin1String("label"))
        c.type = ReportControlType::Label;
    else if (type == QLatin1String("textbox"))
        c.type = ReportControlType::TextBox;
    else if (type == QLatin1String("line"))
        c.type = ReportControlType::Line;
    else
        throw ReportError::failed(QStringLiteral("控件 %1 的类型无效：%2").arg(c.name, type));
    c.left = twips(o, "left");
    c.top = twips(o, "top");
    c.width = twips(o, "width");
    c.height = twips(o, "height");
    // Negative sizes fail; the position is not checked.
    if (c.width < 0 || c.height < 0)
        throw ReportError::failed(QStringLiteral("控件 %1 的大小无效").arg(c.name));
    c.align = readAlign(o.value(QLatin1String("align")).toString(), c.name);
    // A font applies only when 'font' is an object, and it overrides the report font key by key.
    if (o.value(QLatin1String("font")).isObject())
        c.font = readFont(o.value(QLatin1String("font")).toObject(), reportFont);
    c.canGrow = o.value(QLatin1String("canGrow")).toBool(false);
    c.visible = o.value(QLatin1String("visible")).toBool(true);
    c.caption = o.value(QLatin1String("caption")).toString();
    c.field = o.value(QLatin1String("field")).toString();
    c.format = o.value(QLatin1String("format")).toString();
    c.formatCustom
        = o.value(QLatin1String("formatKind")).toString().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0;
    // Line width defaults to 15 twips and never drops below 1.
    c.lineWidth = qMax(1, twips(o, "lineWidth", 15));
    // Only text boxes must name a field; labels and lines may leave it empty.
    if (c.type == ReportControlType::TextBox && c.field.trimmed().isEmpty())
        throw ReportError::failed(QStringLiteral("文本框 %1 没有绑定字段").arg(c.name));
    return c;
}

ReportPaper readPaper(const QString &text)
{
    const QString p = text.trimmed().toLower();
    // An empty or missing paper means receipt.
    if (p.isEmpty() || p == QLatin1String("receipt"))
        return ReportPaper::Receipt;
    if (p == QLatin1String("a4"))
        return ReportPaper::A4;
    if (p == QLatin1String("a5"))
        return ReportPaper::A5;
    if (p == QLatin1String("letter"))
        return ReportPaper::Letter;
    throw ReportError::failed(QStringLiteral("纸张类型无效：%1").arg(text));
}

} // namespace

ReportLayout ReportLayout::fromJson(const QByteArray &json, const QString &defaultName)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // Malformed JSON, or a root that is not an object, fails with the parser's message.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw ReportError::failed(QStringLiteral("报表布局 %1 格式错误：%2").arg(defaultName, err.errorString()));
    const QJsonObject root = doc.object();

    ReportLayout layout;
    // A name that is missing, not a string or empty falls back to defaultName.
    layout.name = root.value(QLatin1String("name")).toString(defaultName);
    if (layout.name.isEmpty())
        layout.name = defaultName;
    layout.caption = root.value(QLatin1String("caption")).toString();
    // Width defaults to 2400 twips and must be positive.
    layout.width = twips(root, "width", 2400);
    if (layout.width <= 0)
        throw ReportError::failed(QStringLiteral("报表 %1 的宽度无效").arg(layout.name));

    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    layout.paper = readPaper(page.value(QLatin1String("paper")).toString());
    // Only 'landscape', in any case, sets landscape; any other value leaves it false.
    layout.landscape
        = page.value(QLatin1String("orientation")).toString().compare(QLatin1String("landscape"), Qt::CaseInsensitive)
        == 0;
    // Paper sizes in millimetres default to 0 when absent.
    layout.paperWidthMm = page.value(QLatin1String("paperWidthMm")).toDouble(0);
    layout.paperHeightMm = page.value(QLatin1String("paperHeightMm")).toDouble(0);
    const QJsonObject margins = page.value(QLatin1String("margins")).toObject();
    layout.marginLeft = twips(margins, "left");
    layout.marginTop = twips(margins, "top");
    layout.marginRight = twips(margins, "right");
    layout.marginBottom = twips(margins, "bottom");

    ReportFont base;
    base.face = QStringLiteral("宋体");
    // The report font overrides a base whose face is set here, and the result is the base for
    // every control font.
    layout.font = readFont(root.value(QLatin1String("font")).toObject(), base);

    const QJsonObject sections = root.value(QLatin1String("sections")).toObject();
    // Every section key is checked before any section is built, so one unknown name fails the
    // whole layout.
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        bool known = false;
        for (const QString &n : sectionNames())
            known = known || n.compare(it.key(), Qt::CaseInsensitive) == 0;
        if (!known)
            throw ReportError::failed(QStringLiteral("报表 %1 中的区域名无效：%2").arg(layout.name, it.key()));
    }
    QSet<QString> names;
    for (const QString &sectionName : sectionNames()) {
        ReportSection section;
        section.name = sectionName;
        QJsonObject so;
        // Keys are matched ignoring case; if two keys differ only in case, the later one in the
        // object's iteration wins.
        for (auto it = sections.begin(); it != sections.end(); ++it) {
            if (it.key().compare(sectionName, Qt::CaseInsensitive) == 0)
                so = it.value().toObject();
        }
        // A section missing from the JSON still gets an entry, with height 0 and no controls, and
        // a negative height clamps to 0.
        section.height = qMax(0, twips(so, "height"));
        for (const QJsonValue &cv : so.value(QLatin1String("controls")).toArray()) {
            ReportControl c = readControl(cv.toObject(), layout.font);
            const QString key = c.name.toLower();
            // names spans every section, so the same control name in two sections is rejected,
            // ignoring case.
            if (names.contains(key))
                throw ReportError::failed(QStringLiteral("报表 %1 中的控件名重复：%2").arg(layout.name, c.name));
            names.insert(key);
            section.controls.append(c);
        }
        layout.sections.append(section);
    }
    return layout;
}

ReportLayout ReportLayout::fromFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened fails with its name in the message.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError::failed(QStringLiteral("找不到报表布局文件：%1").arg(fileName));
    // The default layout name is the file name without its last extension: 'daily.sales.json'
    // gives 'daily.sales'.
    return fromJson(file.readAll(), QFileInfo(fileName).completeBaseName());
}
