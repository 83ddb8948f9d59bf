#!/usr/bin/python3
# The canvas's helper for LibreOffice: it connects to a running LibreOffice
# over UNO (a pipe the office listens on) and answers one JSON request per
# line on stdin with one JSON line on stdout. Lengths are in 1/100 mm, the
# office's own unit; slide-show positions are 1-based, the slide count + 1
# meaning the end screen after the last slide.
#
# Arguments: --pipe NAME (the pipe the office accepts on).
import json
import os
import sys
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.awt import Point, Size
except Exception as e:  # python3-uno missing: every request says so
    uno = None
    IMPORT_ERROR = str(e)


def pv(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


SERVICES = {
    "impress": "com.sun.star.presentation.PresentationDocument",
    "writer": "com.sun.star.text.TextDocument",
    "calc": "com.sun.star.sheet.SpreadsheetDocument",
}


class Bridge:
    def __init__(self, pipe):
        self.pipe = pipe
        self.ctx = None
        self.smgr = None
        self.desktop = None
        self.doc = None
        self.kind = None

    def connect(self):
        if self.desktop is not None:
            try:
                self.desktop.Components  # still alive?
                return
            except Exception:
                self.desktop = None
                self.doc = None
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        self.ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)

    def version(self):
        provider = self.smgr.createInstanceWithContext("com.sun.star.configuration.ConfigurationProvider", self.ctx)
        access = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationAccess", (pv("nodepath", "/org.openoffice.Setup/Product"),))
        return float(str(access.ooSetupVersion).split(".")[0] + "." + (str(access.ooSetupVersion).split(".") + ["0"])[1])

    def document(self):
        if self.doc is None:
            raise RuntimeError("no document attached")
        return self.doc

    # --- requests -------------------------------------------------------------------
    def op_attach(self, r):
        self.connect()
        kind = r["kind"]
        service = SERVICES[kind]
        chosen = None
        current = self.desktop.CurrentComponent
        if current is not None and current.supportsService(service):
            chosen = current
        else:
            found = self.desktop.Components.createEnumeration()
            while found.hasMoreElements():
                d = found.nextElement()
                if d.supportsService(service):
                    chosen = d
                    break
        if chosen is None:
            raise RuntimeError("no %s document open" % kind)
        self.doc = chosen
        self.kind = kind
        return {"version": self.version()}

    def op_open(self, r):
        self.connect()
        url = uno.systemPathToFileUrl(os.path.abspath(r["path"]))
        self.doc = self.desktop.loadComponentFromURL(
            url, "_blank", 0, (pv("Hidden", bool(r.get("hidden", True))), pv("ReadOnly", bool(r.get("readonly", False)))))
        self.kind = r.get("kind", self.kind)
        if self.doc is None:
            raise RuntimeError("the document did not open")
        return {}

    def op_new(self, r):
        # A new hidden document (Impress with `pages` slides).
        self.connect()
        kind = r["kind"]
        factory = {"impress": "simpress", "writer": "swriter", "calc": "scalc"}[kind]
        self.doc = self.desktop.loadComponentFromURL("private:factory/" + factory, "_blank", 0, (pv("Hidden", True),))
        self.kind = kind
        if kind == "impress":
            pages = self.doc.DrawPages
            while pages.Count < int(r.get("pages", 1)):
                pages.insertNewByIndex(pages.Count - 1)
        return {}

    def op_store(self, r):
        doc = self.document()
        if r.get("path"):
            doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(r["path"])), ())
        else:
            doc.store()
        return {}

    def op_close(self, r):
        if self.doc is not None:
            self.doc.close(True)
        self.doc = None
        return {}

    def controller(self):
        doc = self.document()
        if not doc.supportsService(SERVICES["impress"]):
            return None
        return doc.Presentation.Controller

    def op_show(self, r):
        c = self.controller()
        if c is None:
            return {"position": 0, "count": -1}
        count = c.SlideCount
        index = c.CurrentSlideIndex
        position = index + 1 if 0 <= index < count else count + 1
        return {"position": position, "count": count}

    def op_next(self, r):
        c = self.controller()
        if c is None:
            raise RuntimeError("no slide show")
        c.gotoNextSlide()
        return {}

    def op_previous(self, r):
        c = self.controller()
        if c is None:
            raise RuntimeError("no slide show")
        c.gotoPreviousSlide()
        return {}

    def op_goto(self, r):
        c = self.controller()
        if c is None:
            raise RuntimeError("no slide show")
        c.gotoSlideIndex(int(r["position"]) - 1)
        return {}

    def op_end(self, r):
        self.document().Presentation.end()
        return {}

    def op_windowed(self, r):
        return {"windowed": not bool(self.document().Presentation.IsFullScreen)}

    def op_slidesize(self, r):
        page = self.document().DrawPages.getByIndex(0)
        return {"width": page.Width, "height": page.Height, "count": self.document().DrawPages.Count}

    def page(self, position):
        pages = self.document().DrawPages
        if position < 1 or position > pages.Count:
            raise RuntimeError("no slide %d" % position)
        return pages.getByIndex(position - 1)

    def op_export(self, r):
        page = self.page(int(r["position"]))
        f = self.smgr.createInstanceWithContext("com.sun.star.drawing.GraphicExportFilter", self.ctx)
        f.setSourceDocument(page)
        data = [pv("PixelWidth", int(r.get("width", 0)) or 1024), pv("PixelHeight", int(r.get("height", 0)) or 768)]
        f.filter((pv("URL", uno.systemPathToFileUrl(os.path.abspath(r["path"]))), pv("MediaType", "image/png"),
                  pv("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue", tuple(data)))))
        return {}

    def graphic(self, path):
        provider = self.smgr.createInstanceWithContext("com.sun.star.graphic.GraphicProvider", self.ctx)
        return provider.queryGraphic((pv("URL", uno.systemPathToFileUrl(os.path.abspath(path))),))

    def drawing_picture(self, r):
        shape = self.document().createInstance("com.sun.star.drawing.GraphicObjectShape")
        shape.Graphic = self.graphic(r["path"])
        return shape

    def refuse_locked(self):
        doc = self.document()
        if doc.isReadonly():
            raise RuntimeError("the document is read-only")

    def op_view(self, r):
        doc = self.document()
        c = doc.CurrentController
        out = {"readonly": bool(doc.isReadonly())}
        if self.kind == "impress":
            a = c.VisibleArea
            out.update({"x": a.X, "y": a.Y, "w": a.Width, "h": a.Height, "zoom": c.ZoomValue,
                        "page": doc.DrawPages.Count and self.page_number(c.CurrentPage)})
        elif self.kind == "writer":
            # View data: cursor x;y;zoom;visible left;top;right;bottom (twips)...
            f = (c.getViewData() or "").split(";")
            tw = lambda v: int(round(int(v) * 2540 / 1440))
            out.update({"x": tw(f[3]), "y": tw(f[4]), "w": tw(f[5]) - tw(f[3]), "h": tw(f[6]) - tw(f[4]),
                        "zoom": int(f[2]) if f[2] else int(c.ViewSettings.ZoomValue)})
            style = doc.StyleFamilies.getByName("PageStyles").getByName("Standard")
            out.update({"pagewidth": style.Width, "pageheight": style.Height})
        else:
            sheet = c.ActiveSheet
            v = c.VisibleRange
            cell = sheet.getCellByPosition(v.StartColumn, v.StartRow).Position
            out.update({"x": cell.X, "y": cell.Y, "zoom": c.ZoomValue, "protected": bool(sheet.isProtected())})
        return out

    def page_number(self, page):
        pages = self.document().DrawPages
        for i in range(pages.Count):
            if pages.getByIndex(i) == page:
                return i + 1
        return 1

    def op_addpicture(self, r):
        self.refuse_locked()
        page = self.page(int(r["position"]))
        shape = self.drawing_picture(r)
        page.add(shape)
        shape.setPosition(Point(int(r["x"]), int(r["y"])))
        shape.setSize(Size(max(1, int(r["w"])), max(1, int(r["h"]))))
        return {"count": self.count_pictures(page)}

    def op_insert(self, r):
        self.refuse_locked()
        doc = self.document()
        x, y, w, h = int(r["x"]), int(r["y"]), max(1, int(r["w"])), max(1, int(r["h"]))
        if self.kind == "impress":
            return self.op_addpicture(dict(r, position=r.get("position") or
                                           self.page_number(doc.CurrentController.CurrentPage)))
        if self.kind == "calc":
            sheet = doc.CurrentController.ActiveSheet
            if sheet.isProtected():
                raise RuntimeError("the sheet is protected")
            shape = self.drawing_picture(r)
            sheet.DrawPage.add(shape)
            shape.setPosition(Point(x, y))
            shape.setSize(Size(w, h))
            return {}
        # Writer: a picture anchored to the page it lies on.
        from com.sun.star.text.TextContentAnchorType import AT_PAGE
        style = doc.StyleFamilies.getByName("PageStyles").getByName("Standard")
        page = max(0, y) // max(1, style.Height)
        pic = doc.createInstance("com.sun.star.text.TextGraphicObject")
        pic.Graphic = self.graphic(r["path"])
        pic.AnchorType = AT_PAGE
        pic.AnchorPageNo = page + 1
        pic.HoriOrient = 0  # NONE
        pic.HoriOrientRelation = 7  # PAGE_FRAME
        pic.HoriOrientPosition = x
        pic.VertOrient = 0
        pic.VertOrientRelation = 7
        pic.VertOrientPosition = y - page * style.Height
        pic.Size = Size(w, h)
        doc.Text.insertTextContent(doc.Text.getStart(), pic, False)
        return {}

    def count_pictures(self, page):
        return len(self.pictures_of(page))

    def pictures_of(self, page):
        out = []
        for i in range(page.Count):
            s = page.getByIndex(i)
            if s.supportsService("com.sun.star.drawing.GraphicObjectShape"):
                p, z = s.Position, s.Size
                out.append({"x": p.X, "y": p.Y, "w": z.Width, "h": z.Height})
        return out

    def op_pictures(self, r):
        doc = self.document()
        if self.kind == "impress":
            return {"pictures": self.pictures_of(self.page(int(r.get("position", 1))))}
        if self.kind == "calc":
            return {"pictures": self.pictures_of(doc.CurrentController.ActiveSheet.DrawPage)}
        out = []
        objects = doc.GraphicObjects
        for name in objects.ElementNames:
            g = objects.getByName(name)
            z = g.Size
            out.append({"x": g.HoriOrientPosition, "y": g.VertOrientPosition, "w": z.Width, "h": z.Height,
                        "page": g.AnchorPageNo})
        return {"pictures": out}

    def op_protect(self, r):
        doc = self.document()
        doc.CurrentController.ActiveSheet.protect(r.get("password", ""))
        return {}


def main():
    pipe = "kp-office-%d" % os.getuid()
    args = sys.argv[1:]
    for i, a in enumerate(args):
        if a == "--pipe" and i + 1 < len(args):
            pipe = args[i + 1]
    bridge = Bridge(pipe) if uno else None
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        rid = None
        try:
            r = json.loads(line)
            rid = r.get("id")
            if r.get("op") == "quit":
                print(json.dumps({"id": rid, "ok": True}), flush=True)
                return
            if bridge is None:
                raise RuntimeError("python3-uno is missing: " + IMPORT_ERROR)
            handler = getattr(bridge, "op_" + str(r.get("op")), None)
            if handler is None:
                raise RuntimeError("unknown request")
            out = handler(r)
            out.update({"id": rid, "ok": True})
        except Exception as e:
            out = {"id": rid, "ok": False, "error": "%s: %s" % (type(e).__name__, e)}
        print(json.dumps(out), flush=True)


if __name__ == "__main__":
    main()
