#include "canvas/items/ATLCanvasWindow.h"

CATLCanvasWindow::CATLCanvasWindow() = default;
CATLCanvasWindow::~CATLCanvasWindow() = default;
