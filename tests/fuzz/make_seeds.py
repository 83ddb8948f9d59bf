#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/.

The seeds are small, well-formed examples of what each reader gets (taken from
the forms the unit tests use and the data files in tests/data), so that the
fuzzer starts from inputs that reach deep into the readers. Run it again after
changing a seed; the files it writes are kept in the tree.
"""
import io
import os
import shutil
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data", "service")


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def em_frame(cmd, payload, byte2=0):
    return bytes([0x7E, 4 + len(payload), byte2, 0xFA, cmd]) + payload + b"\xCE"


def pen(cmd, x, y, f):
    return em_frame(cmd, u16(x) + u16(y) + u16(f))


def wire(kind, msg, hwnd, wp, lp, extra, body, seq=1, text1=0):
    return struct.pack("<IBBHIIIIQqqQ", 0x4D57504B, kind, 0, text1, seq, msg, len(body), 0, hwnd, wp, lp, extra)


def archive_string(s):
    units = s.encode("utf-16-le")
    return b"\xFF\xFE\xFF" + bytes([len(s)]) + units


def dib(width, height, bits, palette, rows):
    stride = ((width * bits + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, stride * height, 2835, 2835,
                         len(palette), 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    pixels = b"".join(row.ljust(stride, b"\0") for row in rows)
    return header + table + pixels


# Base64 and GUID texts.
put("fuzz_base64", "text", "SGVsbG8sIGJvYXJkIQ==")
put("fuzz_base64", "binary", bytes(range(0, 256, 7)))
put("fuzz_base64", "lines", "QUJD\r\nREVG\r\nR0g=")
put("fuzz_guid_text", "braces", "{00000000-0000-0000-C000-000000000046}")
put("fuzz_guid_text", "bare-lower", "6b29fc40-ca47-1067-b31d-00dd010662da")
put("fuzz_guid_text", "spaces", "  {00020400-0000-0000-C000-000000000046} ")

# Value texts.
put("fuzz_value_texts", "matrix", "1.000000,0.000000,0.000000,1.000000,12.500000,-3.250000,")
put("fuzz_value_texts", "matrix-commas", "1,000000,0,000000,0,000000,1,000000,2,500000,3,000000,")
put("fuzz_value_texts", "colour", "255,10,20,30,")
put("fuzz_value_texts", "ids", "18446744073709551615,5,7,")
put("fuzz_value_texts", "pieces", "a.png|b.png|;c.png")
put("fuzz_value_texts", "number", "  -12.5e3xyz")

# The expression evaluator: value (16-bit, sixteenths), scale byte, text.
for i, text in enumerate(["x*x#$", "1+2*x#$", "sin(x)+cos(x)#$", "(1+x)*[x-1]/{2}#$", "e^(x)#$",
                          "-(x+1)*2#$", "atan(x)#$", "((((x))))#$"]):
    put("fuzz_expression", "expr%d" % i, u16(32) + b"\x01" + text.encode())

# Archive: strings of both forms, numbers, and value records.


def formula_node(kind, left=None, right=None, display="", face="Times New Roman", extra=b"", with_face=True):
    """A formula node record; left and right are (kind, record) pairs or None."""
    out = b""
    for side in (left, right):
        out += archive_string(side[0] if side else "")
        if side:
            out += side[1]
    out += struct.pack("<iiiii", 2, 1, 0, 0, 0)
    out += archive_string(kind) + archive_string(display) + archive_string("")
    out += struct.pack("<Iiiiii", 0, 0, 0, 0, 0, 0)
    if with_face:
        out += archive_string(face) + struct.pack("<ii", 0, 0)
    return out + extra


def formula_tree(text, root_kind, root):
    return archive_string(text) + struct.pack("<i", 1) + archive_string(root_kind) + root


put("fuzz_art_archive", "strings", b"\x04" + archive_string("Arial") + b"\x05\x03abc")
put("fuzz_art_archive", "numbers", b"\x00\x10\x00\x01\x01\x00\x00\x00\x03" + struct.pack("<d", 2.5))
put("fuzz_art_archive", "record", struct.pack("<iiiii", 201, 10, 20, 30, 255) + archive_string("pic.png"))
put("fuzz_art_archive", "font", struct.pack("<iiiii", 203, -16, 0, 0, 400) + bytes(8) +
    "Arial".encode("utf-16-le").ljust(64, b"\0"))

# Packed bitmaps.
put("fuzz_packed_bitmap", "rgb24-2x2", dib(2, 2, 24, [], [b"\x00\x00\xFF\x00\xFF\x00", b"\xFF\x00\x00\xFF\xFF\xFF"]))
put("fuzz_packed_bitmap", "mono-8x2", dib(8, 2, 1, [(0, 0, 0), (255, 255, 255)], [b"\xAA", b"\x55"]))
put("fuzz_packed_bitmap", "pal8-3x1", dib(3, 1, 8, [(255, 0, 0), (0, 255, 0), (0, 0, 255)], [b"\x00\x01\x02"]))
put("fuzz_packed_bitmap", "rgb32-1x1", dib(1, 1, 32, [], [b"\x10\x20\x30\x40"]))

# Tags.
put("fuzz_tags", "pairs", "Subject|$|Maths|$|Empty|$||$|")
put("fuzz_tags", "escapes", "a\\|$|b|$|c|$|\\\\|$|")

# Document and slide XML.
put("fuzz_document_xml", "slides",
    '<DataManager><Slides><Slide ID="1" NetID="77" BackColor="255,0,128,255," MultiMediaFile="a.png|b.png|">'
    '<Items/></Slide><Slide NetID="78"/></Slides></DataManager>')
put("fuzz_document_xml", "groups",
    '<DataManager><Slides><Slide NetID="5"><Items><KpProbeItem NetID="1"/>'
    '<KpGroupItem NetID="100" GroupNetIDs="1,"/></Items><DeleteItems><KpProbeItem NetID="2"/></DeleteItems>'
    '</Slide></Slides></DataManager>')
put("fuzz_document_xml", "attributes",
    '<DataManager SlideChangeRate="1.5"><Slides SlideBase="2" ShowSlideID="1" SlideWidth="1024">'
    '<Slide XOffset="3.5" YRate="2" SlideSourceRect="0,0,1024,768," Tags="k|$|v|$|"/></Slides></DataManager>')

# Command files and network records.
put("fuzz_command_file", "two-batches",
    '<?xml version="1.0"?>\n<CommandPump Tev-Version="5" StartTime="123456789">\n'
    '  <LocalCommands BatchNumber="2"><Command Name="Item_Create" NetID="1" IDs="5,7,"/></LocalCommands>\n'
    '  <LocalCommands BatchNumber="7"><Command Name="Item_Create" NetID="2" IDs="5,8," ExecuteType="2"/>\n'
    '    <Command Name="Item_DataUpdate" NetID="3" IDs="5,8,"/></LocalCommands>\n</CommandPump>\n')
put("fuzz_command_file", "old-format",
    '<CommandPump StartMark="1" StopMark="3"><LocalCommands BatchNumber="3">'
    '<Command Name="Item_Create" NetID="1" IDs="999,5,7," ExecuteType="2"/>'
    '<Command Name="Slide_Delete" NetID="2" IDs="999,5,"/></LocalCommands></CommandPump>')
put("fuzz_command_records", "item-create", b"\x00" + b'<Item_Create Name="Item_Create" NetID="1" IDs="5,7,"/>')
put("fuzz_command_records", "slide-create", b"\x05" + b'<Slide_Create Name="Slide_Create" IDs="555,0," SlideType="Normal"/>')
put("fuzz_command_records", "slides-delete", b"\x09" + b'<Slides_Delete Name="Slides_Delete" IDs="5,6,7,"/>')


def net_record(xml, attach=b""):
    text = xml.encode("utf-16-le")
    return struct.pack("<ii", len(text), len(attach)) + text + attach


put("fuzz_network_record", "slide-create", net_record(
    '<Slide_Create Name="Slide_Create" IDs="501,0," SlideType="Normal" UniqueFileName="Temp/NET_1.png"/>'))
put("fuzz_network_record", "slide-translate", net_record(
    '<Slide_Translate Name="Slide_Translate" IDs="501,7,8," O="30" P="-12" Offsets="  30, -12," Times="1000,"/>'))
put("fuzz_network_record", "slides-delete", net_record('<Slides_Delete Name="Slides_Delete" IDs="501," ExecuteType="3"/>'))
put("fuzz_network_record", "colour-attached", net_record(
    '<Slides_Change_Color Name="Slides_Change_Color" IDs="501," CurrentColor="255,1,2,3,"/>', b"abcd"))
put("fuzz_network_record", "joined-names", net_record('<Slide_Create Name="Slide_Change_Show;Item_Create" IDs="502,0,"/>'))

# Serial board bytes: board type, mode, then the stream.
put("fuzz_board_frames", "pens", b"\x01\x02" + pen(0x11, 1000, 2000, 11000) + pen(0x11, 1100, 2100, 160) +
    em_frame(0x52, b"") + pen(0x31, 500, 600, 220))
put("fuzz_board_frames", "dual", b"\x0b\x03" + em_frame(0x33, u16(1000) + u16(1000) + u16(11500) + u16(1261) +
                                                   u16(1000) + u16(6000)) + b"\x00\x7E\x01")
put("fuzz_board_frames", "hl-records", b"\x02\x00" + b"\xF1\x01\x10\x20\x30\x40" + b"Wa&l$" + b"\xF2\x00\x01\x02\x03\x04")

# Socket link: read sizes, then frames.
put("fuzz_socket_link", "requests", b"\x03\x01\x02\x05" + b"\xF3\x04\x01\xF4" + b"\xF3\x04\x02\xF4" +
    b"\xF3\x04\x04\xF4" + b"\xF3\x05\x06\x03\xF4" + b"\xF3\x07\x07\x01\x00\x01\xF4" + b"\xF3\x05\x08\x01\xF4")
put("fuzz_socket_link", "junk-split", b"\x02\x02\x03" + b"\xAA\xF3\x04\x01\xF4\xF3\x03\xF4\xF3\x05\x09\x01\xF4")

# Window-message packets: shape byte, header, body length, body.
def packet(shape, kind, msg, lp, extra, body):
    return bytes([shape]) + wire(kind, msg, 0, 0, lp, extra, body) + u16(len(body)) + body

put("fuzz_window_messages", "copydata-send", packet(1, 1, 0x4A, 0, 1589, b"ClientId"))
put("fuzz_window_messages", "copydata-post", packet(1, 2, 0x4A, 0x4141414141414141, 1589, b"ClientId") +
    packet(3, 2, 0x4A, 1, 1587, "ClientId".encode("utf-16-le")))
put("fuzz_window_messages", "service-copydata", packet(3, 1, 0x4A, 0, 1587, "ClientId\0".encode("utf-16-le")))
put("fuzz_window_messages", "find-and-text", packet(5, 4, 0, 0, 0, b"KpFuzzCheckerChecker") + packet(1, 6, 0, 0, 0, b""))
put("fuzz_window_messages", "settext", packet(1, 1, 0x0C, 0x4141414141414141, 0, b""))

# Settings file and calibration records.
put("fuzz_service_config", "settings",
    "[COMMON]\nmanufacture=1\nPHD=4\nusesocket=0\nmtpenpressure=18000\n[PATH]\nappPath=/opt/board/Marmalo\n"
    "DutchAppPath=\n[DIAGNOSE]\nemail=it@school.example\n[SCANSET]\nscantype=7\nscanCom=1\n"
    "[LANPARAM]\nenableLan=1\nport=8000\nIP=192.168.1.20\n[PointInfo1]\npx0=5\npy0=6\n"
    "[Auto1]\nSN=AB12345678\nhasCal=1\npx0=100\npy0=200\n[BoardPosition]\nleft=AB12345678\n")
put("fuzz_service_config", "commas", "[COMMON]\nPHD=4,5\n[PATH]\nappPath=\"/opt/a, b/Marmalo\"\n")

# Board data files: selector byte, then the file.
for selector, name in [(0, "ir_usb.dat"), (1, "multi_ir.dat"), (2, "light.dat"), (3, "commpcb.dat"),
                       (4, "pcbdesign.dat"), (6, "UnifiedDevice.xml")]:
    with open(os.path.join(DATA, name), "rb") as f:
        put("fuzz_board_data_files", name, bytes([selector]) + f.read())
put("fuzz_board_data_files", "about.dat", b"\x05Board service\r\nVersion 5\r\n")


# Lesson containers: selector 0 then the container file, selector 1 then
# entries (name length, name, 16-bit data length, data) zipped by the target.
def entries(*items):
    out = b"\x01"
    for name, data in items:
        name = name.encode("utf-8")
        data = data.encode("utf-8") if isinstance(data, str) else data
        out += bytes([len(name)]) + name + u16(len(data)) + data
    return out


LESSON = ("<?xml version='1.0' encoding='UTF-8'?><WorkSpace><DataManager Tev-Version=\"5\" "
          "FileTagsInfo=\"Subject|$|Maths|$|\"><Slides><Slide ID=\"1\" BackColor=\"4294967295\">"
          "<KpProbeItem NetID=\"5\" TransformMatrix=\"1,0,0,1,10,10\"/></Slide><Slide ID=\"2\"/></Slides>"
          "</DataManager></WorkSpace>")
put("fuzz_document_container", "lesson", entries(("lesson.xml", LESSON), ("pic.png", b"\x89PNG\r\n\x1a\n")))
put("fuzz_document_container", "climbing-names",
    entries(("lesson.xml", LESSON), ("../beside.txt", "over"), ("a/../../up.txt", "up"), ("/tmp/abs.txt", "abs")))
put("fuzz_document_container", "no-document", entries(("notes.txt", "hello"), ("r.xml", "<WorkSpace/>")))
put("fuzz_document_container", "two-xml", entries(("a.xml", LESSON), ("b.xml", LESSON), ("c.cnd", b"\0\0\0\0")))
zipped = io.BytesIO()
with zipfile.ZipFile(zipped, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("lesson.xml", LESSON)
    z.writestr("sub/", "")
    z.writestr("sub/picture.png", b"\0" * 64)
put("fuzz_document_container", "plain-zip", b"\x00" + zipped.getvalue())

# Clipboard item texts.
put("fuzz_clipboard_paste", "two-items",
    "<KpSelectionItemRange><KpProbeItem NetID=\"7\" TransformMatrix=\"1,0,0,1,100,90\"/>"
    "<KpProbeItem NetID=\"8\" TransformMatrix=\"1,0,0,1,110,80\" Visible=\"0\"/></KpSelectionItemRange>")
put("fuzz_clipboard_paste", "inside-file",
    "<KpSelectionItemRange><KpProbeItem ImageFile=\"pictures/a.png\"/></KpSelectionItemRange>")
put("fuzz_clipboard_paste", "outside-file",
    "<KpSelectionItemRange><KpProbeItem ImageFile=\"../../etc/passwd\"/></KpSelectionItemRange>")
put("fuzz_clipboard_paste", "unknown-item", "<KpSelectionItemRange><KpNothing/><KpProbeItem/></KpSelectionItemRange>")
put("fuzz_clipboard_paste", "question", "<KpSelectionItemRange><KpQuestion/></KpSelectionItemRange>")

# Stroke XML: kind byte (smooth, brush, speed, combined, highlighter, laser,
# select, texture), then the element.
STROKES = ["KpSmoothStroke", "KpBrushStroke", "KpBrushStrokeVelocity", "KpCombineStroke", "KpFluorescentStroke",
           "KpLaserStroke", "KpSelectStroke", "KpStrokeTexture"]
for kind, name in enumerate(STROKES):
    put("fuzz_stroke_xml", name,
        bytes([kind]) + ("<%s Factor=\"0.55\" NeedFill=\"1\"><XY Value=\"10.2,20.8, 2.1,-1.1, 2.7,-0.7,\"/>"
                         "<Time Value=\"1000,16,14,\"/><Pressure Value=\"0.50,0.10,-0.05,\"/>"
                         "<SmoothPoints><XY Value=\"10,10,20,0,5,5,\"/><Pressure Value=\"0.5,0.6,0.7,\"/></SmoothPoints>"
                         "<PathPoints Value=\"0,0,1,1,2,0,\"/></%s>" % (name, name)).encode())
put("fuzz_stroke_xml", "pixel-erase",
    b"\x00<KpSmoothStroke ClipRect=\"0,0,50,50\" ChainsMark=\"1\"><XY Value=\"1,1,50,0,\"/>"
    b"<PixelDeleteInfos><PixelDeleteInfo XY=\"1,1,3,3,\" Width=\"4\"/></PixelDeleteInfos></KpSmoothStroke>")

# Function-key solutions.
DEVICES = os.path.join(HERE, "..", "frame", "devices", "data")
for name in ["UnifiedDevice.xml", "Truncated.xml", "User.Config.xml"]:
    with open(os.path.join(DEVICES, name), "rb") as f:
        put("fuzz_key_solutions", name, f.read())

# HID information blocks: block selector, board type, then the data.
put("fuzz_hid_blocks", "subtype", b"\x00\x01" + b"IRB-2000\0\0\0\0" + b"BOM-4711\0" + b"\0" * 40)
put("fuzz_hid_blocks", "serial", b"\x01\x01" + b"AB12345678\0" + b"\xFF" * 48)
put("fuzz_hid_blocks", "defaults", b"\x02\x01" + bytes([1, 8, 8, 0, 2, 40, 30, 5, 1]) + b"\0" * 50)
put("fuzz_hid_blocks", "private-ir", b"\x03\x08" + bytes(range(26)) + b"\x1E" + b"\0" * 32)
put("fuzz_hid_blocks", "private-em", b"\x03\x07" + bytes(range(30)) + b"\0" * 29)
put("fuzz_hid_blocks", "display", b"\x04\x01" + u16(0) + u16(0) + u16(32767) + u16(32767) + b"\0" * 51)
put("fuzz_hid_blocks", "hotkey", b"\x05\x01" + b"\x02\x00\x2E\x00" + b"\x03" + u16(500) + u16(20) + u16(100) + u16(80)
    + b"\x11\x12\x13\x02" + b"\0" * 47)
put("fuzz_hid_blocks", "increments", b"\x06\x01" + bytes([7, 6, 0, 255]) + b"\0" * 55)
put("fuzz_hid_blocks", "calibration", b"\x07\x01" + b"\x09" + bytes(range(59)) + b"\x00")

# The product's Configure.xml.
put("fuzz_configure_xml", "users",
    "<?xml version='1.0' encoding='UTF-8'?><Configuration><VersionInfo CurrentVersion=\"7.1\"/>"
    "<ParametersInfo HideCommand=\"ID_SYSTEM_SETUP;;IDR_LANG_MANAGER;\" LaunchUIState=\"2\" Theme=\"4\" "
    "IconSets=\"Neutrality\" SoftwareName=\"Board\" OrvaneMode=\"1\"/>"
    "<UsersInfo LaunchUser=\"Anna\"><User Name=\"Anna\"/><User Name=\"Temp0\"/><User Name=\"Anna\"/>"
    "<User Name=\"../evil\"/><User Name=\" edge\"/></UsersInfo></Configuration>")
put("fuzz_configure_xml", "null-hidden", "<Configuration><ParametersInfo HideCommand=\"NULL\" IconSets=\"../../etc\" "
    "LaunchUIState=\"x\"/></Configuration>")
put("fuzz_configure_xml", "unknown-hidden", "<Configuration><ParametersInfo HideCommand=\"ID_NO_SUCH_COMMAND\"/></Configuration>")
put("fuzz_configure_xml", "broken", "<Configuration><ParametersInfo")

# The RTF of text boxes: the Windows writer's code-page form, our \u form,
# skipped destinations and hostile sizes.
put("fuzz_rtf_reader", "codepage936",
    b"{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
    b"{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \\pard\\f0\\fs40\\'c4\\'e3\\'ba\\'c3\\par\r\n}\r\n\0")
put("fuzz_rtf_reader", "unicode",
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial Unicode MS;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\qc\\plain\\f0\\fs40\\b\\cf1 \\u20320?\\u22909?"
    "\\plain\\f0\\fs24\\i\\ul\\strike  x\\tab y\\line z\\par\\pard\\qr r}")
put("fuzz_rtf_reader", "skipped",
    "{\\rtf1{\\*\\x secret}{\\object{\\*\\objdata 0102}}{\\pict\\bin3 {}}{\\field{\\*\\fldinst HYPERLINK x}"
    "{\\fldrslt shown}}\\uc2\\u-10179\\'81\\'82\\u-8704??}")
put("fuzz_rtf_reader", "hostile", "{\\rtf1 \\fs-40 a\\fs1000000 b\\bin999999999 {{{{\\'4")

value = struct.pack("<dii", 2.5, 1, 1)
placeholder = ("NT_PLACEHOLDER", formula_node("NT_PLACEHOLDER"))
put("fuzz_formula_record", "empty", archive_string("") + struct.pack("<i", 0))
put("fuzz_formula_record", "begin", formula_tree("", "NT_BEGIN", formula_node("NT_BEGIN", right=placeholder)))
sum_node = formula_node("NT_SUM", left=("NT_RANGE", formula_node("NT_RANGE")),
                        right=("NT_VARIABLE", formula_node("NT_VARIABLE", display="x", extra=value)),
                        display="\u00e5", with_face=False)
put("fuzz_formula_record", "sum", formula_tree("s", "NT_BEGIN",
                                               formula_node("NT_BEGIN", right=("NT_SUM", sum_node))))
brace = formula_node("NT_BRACE", left=placeholder, extra=struct.pack("<i", 999))
put("fuzz_formula_record", "bad-variant", formula_tree("", "NT_BRACE", brace))
put("fuzz_formula_record", "cut", formula_tree("", "NT_BEGIN", formula_node("NT_BEGIN", right=placeholder))[:-7])
put("fuzz_formula_record", "narrow-text", b"\x04\xcb\xce\xcc\xe5" + struct.pack("<i", 0))

# The solids' state copies: the first byte is the solid (0 pyramid .. 9 planes).
colour = bytes([0, 0, 255, 143])
put("fuzz_solid_archives", "pyramid", b"\x00" + colour + struct.pack("<7i", 1, 0, 100, 100, 100, 0, 0))
put("fuzz_solid_archives", "frustum", b"\x03" + colour + struct.pack("<8i", -1, 1, 2, 100, 100, 100, 1, 45) +
    struct.pack("<d", 0.5))
put("fuzz_solid_archives", "frustum-old", b"\x03" + colour + struct.pack("<7i", 1, 2, 100, 100, 100, 1, 45))
put("fuzz_solid_archives", "cone", b"\x05" + colour + struct.pack("<6i", 1, 1, 50, 25, 100, 1) + colour +
    struct.pack("<i", 1))
put("fuzz_solid_archives", "half-sphere", b"\x08" + colour * 2 + struct.pack("<7i", 1, 3, 50, 10, -60, 1, 0))
put("fuzz_solid_archives", "planes", b"\x09" + colour * 2 + struct.pack("<6i", -50, -50, 50, -50, 0, 80) +
    struct.pack("<4i", 0, 0, 1, 1))
put("fuzz_solid_archives", "huge", b"\x06" + colour * 2 + struct.pack("<8i", 1, 2, 2**31 - 1, -2**31, 3, 2**31 - 1, 0, 1))

# Windows metafiles: a placeable header, the standard header and a few records
# up to the end record; and headers whose largest-record field (or whose
# records) claim more than the file holds.
def wmf(records, max_record=None, placeable=True, words=None):
    body = b"".join(struct.pack("<IH", 3 + len(p) // 2, fn) + p for fn, p in records)
    body += struct.pack("<IH", 3, 0)
    largest = max(3 + len(p) // 2 for fn, p in records + [(0, b"")])
    head = struct.pack("<HHHIHIH", 1, 9, 0x0300, words if words is not None else 9 + len(body) // 2, 1,
                       max_record if max_record is not None else largest, 0)
    if not placeable:
        return head + body
    apm = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 40, 30, 96, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack_from("<H", apm, i)[0]
    return apm + struct.pack("<H", checksum) + head + body


brush = struct.pack("<HIH", 0, 0x0000FF, 0)
picture = [(0x020C, struct.pack("<hh", 30, 40)), (0x02FC, brush), (0x012D, struct.pack("<H", 0)),
           (0x041B, struct.pack("<hhhh", 30, 40, 0, 0))]
put("fuzz_wmf_header", "rectangle.wmf", wmf(picture))
put("fuzz_wmf_header", "plain.wmf", wmf(picture, placeable=False))
# 19 bytes: a standard header whose largest record is stated as 1.8 G words.
put("fuzz_wmf_header", "huge-record-19.wmf", struct.pack("<HHHIHIH", 1, 9, 0x0300, 10, 0, 0x6B6B6B6B, 0) + b"\x00")
put("fuzz_wmf_header", "record-beyond.wmf", wmf(picture)[:-10] + struct.pack("<IH", 0x7FFFFFFF, 0x041B))
put("fuzz_wmf_header", "understated.wmf", wmf(picture, max_record=3))


# The voting folder's files and a receiver's bytes: three parts each with a
# 16-bit length (settings, question file, answer file), then the bytes the
# receiver sends.
def voting(settings, questions, answers, receiver):
    out = b""
    for p in (settings, questions, answers):
        p = p.encode("utf-8") if isinstance(p, str) else p
        out += u16(len(p)) + p
    return out + receiver


SINGLE = "\u5355\u9009"
SETTINGS = '<VotingSettings ReceiverNode="" HandsetCount="40" BaudRate="115200" ChangeAllowed="1"/>'


def question_file(count):
    return ('<?xml version="1.0" encoding="UTF-8"?><HandSetVotingInfo><QuestionInfo ID="2000" Title="q" '
            'Type="%s" ResponseNum="%s" RightAnswer="B" ResponseType="A\u3001B\u3001C"/></HandSetVotingInfo>' % (SINGLE, count))


ANSWERS = ('<VotingAnswerInfo><Question ID="2000" Type="%s" ResponseNum="4" RightAnswer="B" ResponseType="">'
           '<Answer Handset="1" Value="B"/><Answer Handset="2" Value="C"/></Question></VotingAnswerInfo>' % SINGLE)
put("fuzz_voting_files", "four-options", voting(SETTINGS, question_file(4), ANSWERS,
                                               b"HELLO sim\nLAYOUT 1\nKEY 16\nANSWER 1,B\nANSWER 2,D\nANSWER 3,AB\n"))
put("fuzz_voting_files", "cut-lines", voting(SETTINGS, question_file(6), "", b"ANSWER 1,A\r\nANS" + b"Z" * 300 + b"\nANSWER 4,F"))


# Page background movies: a header, a frame rate of 12, the background colour,
# then the first picture (DefineBitsJPEG2, or DefineBitsJPEG3 with its alpha
# offset), a frame and the end; plain and zlib-compressed.
import base64
import zlib

TINY_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19iZ2hnPk1xeXBkeFxlZ2P/"
    "2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2P/wAARCAAIAAgDASIAAhEBAxEB/8QA"
    "FQABAQAAAAAAAAAAAAAAAAAAAAT/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFAEBAAAAAAAAAAAAAAAAAAAABf/EABQRAQAAAAAAAAAAAAAAAAAAAAD/2gAM"
    "AwEAAhEDEQA/AIgDQd//2Q==")
TINY_PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAQAAAAEAQMAAACTPww9AAAAA1BMVEX/AAAZ4gk3AAAAC0lEQVQI12NggAAAAAgAAS8g3TEAAAAASUVORK5CYII=")


def swf_tag(code, body):
    if len(body) < 63:
        return u16(code << 6 | len(body)) + body
    return u16(code << 6 | 0x3F) + struct.pack("<I", len(body)) + body


def movie(picture_tag, compressed=False):
    bits = "{:05b}".format(15) + "".join("{:015b}".format(v) for v in (0, 400 * 20, 0, 300 * 20))
    bits += "0" * (-len(bits) % 8)
    rect = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))  # 400 x 300 pixels
    body = rect + u16(12 << 8) + u16(1) + swf_tag(9, b"\xff\xff\xff") + picture_tag + swf_tag(1, b"") + swf_tag(0, b"")
    if compressed:
        return b"CWS\x08" + struct.pack("<I", 8 + len(body)) + zlib.compress(body)
    return b"FWS\x08" + struct.pack("<I", 8 + len(body)) + body


jpeg2 = swf_tag(21, u16(1) + TINY_JPEG)
put("fuzz_movie_picture", "jpeg2.swf", movie(jpeg2))
put("fuzz_movie_picture", "jpeg2-compressed.swf", movie(jpeg2, compressed=True))
put("fuzz_movie_picture", "jpeg2-old-markers.swf", movie(swf_tag(21, u16(1) + b"\xff\xd9\xff\xd8" + TINY_JPEG)))
put("fuzz_movie_picture", "png2.swf", movie(swf_tag(21, u16(1) + TINY_PNG)))
put("fuzz_movie_picture", "jpeg3.swf", movie(swf_tag(35, u16(1) + struct.pack("<I", len(TINY_JPEG)) + TINY_JPEG + zlib.compress(b"\xff" * 64))))
put("fuzz_movie_picture", "alpha-offset-beyond.swf", movie(swf_tag(35, u16(1) + struct.pack("<I", 0x7FFFFFFF) + TINY_JPEG)))
put("fuzz_movie_picture", "stated-32m-compressed.swf", b"CWS\x08" + struct.pack("<I", 32 * 1024 * 1024) + zlib.compress(b"\x00" * 4096))
put("fuzz_movie_picture", "cut.swf", movie(jpeg2)[:60])
