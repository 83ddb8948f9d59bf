// Insert Picture's file dialog offers every kind the insert places:
// pictures, videos and sounds together, and each kind on its own.
#include "frame/window/KpFrameWnd.h"

#include <QStringList>

#include <gtest/gtest.h>

// The filter string is cut at ";;" into four entries, and the table's index relies on their order.
// Patterns beyond those listed pass.
TEST(InsertMediaFilter, OffersPicturesVideosAndSoundsTogetherAndEachOnItsOwn) {
    const QStringList filters = kp::frame::InsertMediaFilter().split(QStringLiteral(";;"));
    // Fatal, because the loop indexes entries 0 to 3.
    ASSERT_EQ(filters.size(), 4) << kp::frame::InsertMediaFilter().toStdString();
    const struct {
        int index;
        const char* name;
        QStringList has;
    } cases[] = {
        {0, "Pictures, videos and sounds (", {"*.png", "*.jpg", "*.mp4", "*.avi", "*.mp3", "*.wav"}},
        {1, "Pictures (", {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.tif"}},
        {2, "Videos (", {"*.mp4", "*.avi", "*.wmv", "*.mov", "*.mkv"}},
        {3, "Sounds (", {"*.mp3", "*.wav", "*.wma"}},
    };
    for (const auto& c : cases) {
        const QString& f = filters[c.index];
        EXPECT_TRUE(f.startsWith(QLatin1String(c.name))) << f.toStdString();
        // Takes the text after the bracket, drops the closing one and splits at spaces: "Sounds
        // (*.mp3 *.wav)" gives "*.mp3" and "*.wav", so whole patterns are compared.
        const QStringList patterns = f.mid(f.indexOf(u'(') + 1).chopped(1).split(u' ');
        for (const QString& p : c.has) EXPECT_TRUE(patterns.contains(p)) << c.name << " lacks " << p.toStdString();
    }
    // The loop finds only missing patterns; these two checks catch a kind that strayed into
    // another's entry.
    EXPECT_FALSE(filters[1].contains(QLatin1String("*.mp4"))) << "a video among the pictures";
    EXPECT_FALSE(filters[3].contains(QLatin1String("*.png"))) << "a picture among the sounds";
}
