// The every-item lesson as a file on the disk, shared by the end-to-end
// cases and the benchmark: a lesson container (zip with the document
// password) holding two pages: ink, a text box, a picture and a kept item
// of a type no item server knows on the first, a maths figure and a second
// stroke on the second. The elements stand as the application writes them,
// so that a lesson opened and saved again gives the same XML.
//
// Damaged lessons: the same file with one item's element broken in one of
// the ways the item readers refuse (see `damages()`).
#pragma once

#include "canvas/storage/KpStorageSettings.h"
#include "platform/xml/KpXml.h"
#include "platform/zip/KpZip.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QString>

#include <map>
#include <vector>

namespace e2e {

// The picture of the lesson: stripes a blur or a lost picture would show.
inline QImage lessonPicture() {
    QImage stripes(240, 150, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, (x / 10) % 2 ? qRgb(20, 90, 200) : qRgb(250, 210, 30));
    return stripes;
}

// The item of a type no server knows: written back as it was read.
inline const char* keptItemElement() {
    return "<KpOrreryModel ID=\"9\" NetID=\"1604085533009\" Bound=\"700.00,560.00,900.00,560.00,900.00,700.00,700.00,700.00,\" "
           "Planets=\"8\" Speed=\"1.25\"><Orbit Planet=\"Earth\" Days=\"365.25\"/><!-- a note kept with it --><Orbit "
           "Planet=\"Mars\" Days=\"687\"/></KpOrreryModel>";
}

// The four items of a page and a second page, in the form the application
// writes them. `picture` is the path the lesson names for its picture (a
// container entry of that file name).
inline QByteArray everyItemXml(const QString& picture, const std::map<QString, QString>& replaced = {}) {
    std::map<QString, QString> items = {
        {QStringLiteral("stroke"),
         QStringLiteral(R"(<KpSmoothStroke ID="1" NetID="1604085533001" Bound="502.50,190.35,502.50,97.50,97.50,97.50,97.50,190.35,">)"
                        R"(<RenderProperty/><ActionSettings><MouseLeftDown/></ActionSettings>)"
                        R"(<XY Value="100.0,100.0,100.0,40.0,100.0,-20.0,100.0,40.0,100.0,-50.0,"/><Time Value="0,0,0,0,0,"/></KpSmoothStroke>)")},
        {QStringLiteral("text"),
         QStringLiteral(R"(<KpTextBoard ID="2" NetID="1604085533002" Bound="420.00,280.00,420.00,220.00,100.00,220.00,100.00,280.00," )"
                        R"(OldLineCount="1" TextContent="Hello board" EditBkColor="255,255,255,255," SHOWBACKCOLOR="1" )"
                        R"(Text="{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Arial Unicode MS;}}&#13;&#10;\viewkind4\uc1\pard\ql\plain\f0\fs24 Hello board\par&#13;&#10;}&#13;&#10;">)"
                        R"(<RenderProperty/><ActionSettings><MouseLeftDown/></ActionSettings></KpTextBoard>)")},
        {QStringLiteral("picture"),
         QStringLiteral(R"(<KpImagePic ID="3" NetID="1604085533003" Bound="560.00,100.00,800.00,100.00,800.00,250.00,560.00,250.00," )"
                        R"(MultiMediaFile="%1"><RenderProperty/><ActionSettings><MouseLeftDown/></ActionSettings></KpImagePic>)")
             .arg(picture.toHtmlEscaped())},
        {QStringLiteral("kept"), QString::fromUtf8(keptItemElement())},
        {QStringLiteral("figure"),
         QStringLiteral(R"(<KpMath2DCircle ID="5" NetID="1604085533005" Bound="461.00,361.00,461.00,239.00,339.00,239.00,339.00,361.00," )"
                        R"(Discipline_xControl0="450" Discipline_yControl0="300" Discipline_xCreate="400" Discipline_yCreate="300">)"
                        R"(<RenderProperty/><ActionSettings><MouseLeftDown/></ActionSettings><ArtObj_Color b="255" a="143" ScdRGBA="65535"/>)"
                        R"(<ArtObj_Point x="50"/></KpMath2DCircle>)")},
        {QStringLiteral("stroke2"),
         QStringLiteral(R"(<KpSmoothStroke ID="6" NetID="1604085533006" Bound="902.50,602.50,902.50,497.50,597.50,497.50,597.50,602.50,">)"
                        R"(<RenderProperty/><ActionSettings><MouseLeftDown/></ActionSettings><XY Value="600.0,500.0,150.0,100.0,150.0,-80.0,"/>)"
                        R"(<Time Value="0,0,0,"/></KpSmoothStroke>)")},
    };
    for (const auto& [key, element] : replaced) items[key] = element;
    // The pages' grid lines as the application stores them.
    static const QString lines = QStringLiteral(R"(TextureLine="&lt;BackTextureLine>&lt;LineProperty Type=&quot;0&quot; Width=&quot;0&quot; HorizonRange=&quot;0&quot; VerticalRange=&quot;0&quot; HorizontalCount=&quot;0&quot; VerticalCount=&quot;0&quot;/>&lt;LineProperty HorizonRange=&quot;88.888885&quot; VerticalRange=&quot;88.888885&quot; HorizontalCount=&quot;9&quot; VerticalCount=&quot;9&quot;/>&lt;LineProperty Type=&quot;2&quot; HorizonRange=&quot;106.666664&quot; VerticalRange=&quot;106.666664&quot; HorizontalCount=&quot;12&quot; VerticalCount=&quot;12&quot;/>&lt;LineProperty Type=&quot;3&quot; HorizonRange=&quot;160&quot; VerticalRange=&quot;133.33333&quot; HorizontalCount=&quot;8&quot; VerticalCount=&quot;6&quot;/>&lt;LineProperty Type=&quot;4&quot; color=&quot;255,50,205,50,&quot; HorizonRange=&quot;320&quot; VerticalRange=&quot;320&quot; VerticalCount=&quot;4&quot;/>&lt;LineProperty Type=&quot;5&quot; color=&quot;255,50,205,50,&quot; HorizonRange=&quot;320&quot; VerticalRange=&quot;320&quot; VerticalCount=&quot;4&quot;/>&lt;LineProperty Type=&quot;6&quot; color=&quot;255,50,205,50,&quot; HorizonRange=&quot;53.333332&quot; VerticalRange=&quot;32&quot; HorizontalCount=&quot;5&quot; VerticalCount=&quot;5&quot;/>&lt;LineProperty Type=&quot;7&quot; color=&quot;255,50,205,50,&quot; HorizonRange=&quot;320&quot; VerticalRange=&quot;64&quot; VerticalCount=&quot;4&quot;/>&lt;LineProperty Type=&quot;8&quot; color=&quot;255,50,205,50,&quot; HorizonRange=&quot;213.33333&quot; VerticalRange=&quot;42.666664&quot; VerticalCount=&quot;4&quot;/>&lt;LineProperty Type=&quot;9&quot; HorizonRange=&quot;44.444443&quot; VerticalRange=&quot;26.666666&quot; HorizontalCount=&quot;5&quot; VerticalCount=&quot;5&quot;/>&lt;LineProperty Type=&quot;10&quot; color=&quot;255,255,0,0,&quot; HorizonRange=&quot;53.333332&quot; VerticalRange=&quot;160&quot; HorizontalCount=&quot;8&quot; VerticalCount=&quot;8&quot;/>&lt;/BackTextureLine>")");
    const QString xml =
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n"
                       R"(<WorkSpace><DataManager Tev-Version="5" PresentationNetID="1604085017460" PresentationStyle="1"><Slides SlideBase="2">)"
                       R"(<Slide ID="1" NetID="1604085533100" SlideSourceRect="0.000000,0.000000,1024.000000,768.000000," )"
                       R"(SlideTagsInfo="EDU_ITEM_INTERACTIVE|$|&lt;interactive>&lt;/interactive>|$|" %7><Items>%1%2%3%4</Items></Slide>)"
                       R"(<Slide ID="2" NetID="1604085533200" SlideSourceRect="0.000000,0.000000,1024.000000,768.000000," %7><Items>%5%6</Items></Slide>)"
                       R"(</Slides></DataManager></WorkSpace>)")
            .arg(items[QStringLiteral("stroke")], items[QStringLiteral("text")], items[QStringLiteral("picture")],
                 items[QStringLiteral("kept")], items[QStringLiteral("figure")], items[QStringLiteral("stroke2")], lines);
    return xml.toUtf8();
}

// Writes the lesson container `path` (its folder made) from the XML and the
// picture; false when it cannot.
inline bool writeLessonContainer(const QString& path, const QByteArray& xml, const QImage& picture = lessonPicture()) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile::remove(path);
    const QString work = path + QStringLiteral(".parts");
    QDir().mkpath(work);
    const QString xmlFile = QDir(work).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".xml"));
    const QString pictureFile = QDir(work).filePath(QStringLiteral("stripes.png"));
    QFile out(xmlFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size()) return false;
    out.close();
    if (!picture.save(pictureFile)) return false;
    kp::zip::Archive archive;
    bool ok = archive.open(path, kp::zip::Archive::Mode::Create) &&
              archive.addFile(xmlFile, QFileInfo(xmlFile).fileName(), kp::storage::documentPassword()) &&
              archive.addFile(pictureFile, QStringLiteral("stripes.png"), kp::storage::documentPassword()) && archive.close();
    QDir(work).removeRecursively();
    return ok;
}

// The every-item lesson at `path`.
inline bool writeEveryItemLesson(const QString& path) {
    return writeLessonContainer(path, everyItemXml(QStringLiteral("/home/teacher/pictures/stripes.png")));
}

// The document XML of a lesson container ("<name>.xml").
inline QByteArray lessonXml(const QString& container) {
    kp::zip::Archive archive;
    if (!archive.open(container, kp::zip::Archive::Mode::ReadOnly)) return {};
    const int64_t at = archive.find(QFileInfo(container).completeBaseName() + QStringLiteral(".xml"), true);
    QByteArray bytes;
    if (at < 0 || !archive.read(at, kp::storage::documentPassword(), &bytes, 64u << 20)) return {};
    return bytes;
}

} // namespace e2e
