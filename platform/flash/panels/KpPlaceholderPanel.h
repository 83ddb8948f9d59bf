// The panel of a movie that has no native panel of its own: no movie is
// played here, so it shows what can be known of the movie without playing
// it: its first picture when one can be had, else a tile with the file's
// name and, when the movie's header gives it, its size in pixels. What the
// picture and size are comes from the describer a higher layer installs
// (the frame reads movie headers and stills); without one the tile holds
// the name only. It has no functions and sends no commands.
#pragma once

#include "platform/flash/KpMoviePanel.h"

#include <QImage>
#include <QSize>

#include <functional>

namespace kp::flash {

struct KpMovieDescription {
    QImage still;  // null: none
    QSize size;    // invalid: unknown
};
using KpMovieDescriber = std::function<KpMovieDescription(const QString& path)>;

// Installs (or, with an empty function, removes) the describer.
void SetMovieDescriber(KpMovieDescriber describer);

class CKpPlaceholderPanel : public CKpMoviePanel {
    Q_OBJECT
public:
    explicit CKpPlaceholderPanel(QWidget* parent = nullptr);

    bool LoadData() override;
    const KpMovieDescription& description() const { return m_description; }
    // The tile's text: the file name, and "W x H" below it when known.
    QString TileText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KpMovieDescription m_description;
    QString m_name;
};

} // namespace kp::flash
