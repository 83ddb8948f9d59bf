// The material panel ("material.swf"): the page effects as tiles and three
// buttons, every one placed by material.xml (`Button` elements with x, y,
// width and height). A tile sends "onAppendEffect" with the effect's name,
// the buttons "onRemoveEffect", "onRemoveAllEffect" and "onHideEffectSprite".
// Pictures lie beside the movie. The panel has no functions of its own.
#pragma once

#include "platform/flash/panels/KpControlPanel.h"

namespace kp::flash {

void RegisterMaterialPanel();

class CKpMaterialPanel : public CKpControlPanel {
    Q_OBJECT
public:
    explicit CKpMaterialPanel(QWidget* parent = nullptr);
    bool LoadData() override;
    QString CallFunction(const QString& request) override;

protected:
    bool ReadData(const pugi::xml_node& root) override;
};

} // namespace kp::flash
