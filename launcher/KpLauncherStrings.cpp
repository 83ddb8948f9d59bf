/*
 * Supplies the launcher's two messages from a fixed table with one row per language id. The id
 * comes from the default locale, or is 1033 when that gives none, and is looked up by a linear
 * search. An id with no row gets the English texts, so a caller can pass any language id without
 * checking it first.
 */
#include "launcher/KpLauncherStrings.h"

#include "platform/win/KpThreadLocale.h"

#include <QLocale>

namespace kp::launcher {

namespace {

// Both texts are UTF-8 and point to string literals, so a row owns nothing.
struct LauncherText {
    int languageId;
    const char* restoreQuestion;
    const char* cannotOpen;
};

// The search does not depend on the order of the rows, but if a requested id were listed twice,
// its first row would win. The 1033 row must stay, since the fallback takes its texts from there.
const LauncherText kTexts[] = {
    {1025, "هل تريد إستعادة ملف لم يتم حفظه؟", "هذا الملف تالف أو غير موجود، ولا يمكن فتحه!"},
    {1028, "恢復未保存的文件嗎？", "該文件被損壞或不存在，無法打開！"},
    {1029, "Zda se má obnovit neuložené soubor?", "Soubor byl poškozen nebo neexistuje, nelze otevřít!"},
    {1030, "Gendan de ufrelste filen?", "At filen er beskadiget eller findes ikke, kan ikke blive åbnet."},
    {1031, "das nicht gespeicherte File Wiederherstellen?", "Das File ist beschädigt oder nicht vorhanden, kann nicht öffnen!"},
    {1033, "Restore the unsaved file?", "The file is damaged or does not exist, cannot be opened!"},
    {1035, "Haluatko palauttaa tallentamattoman sivun?", "Tiedosto on vahingoittunut tai ei ole olemassa, ei voi avata!"},
    {1036, "Restorer le fichier non sauvegardé?", "Le fichier est endommagé, ne peut pas être ouvert!"},
    {1037, "שחזור קובץ שלא נשמר?", "הקובץ פגום או לא קיים, לא ניתן לפתוח!"},
    {1038, "Állítsa vissza a fájlt,amelyet még nem őrzi meg?", "A fájl sérült vagy nem létezik,és nem lehet megnyitni!"},
    {1040, "Se ripristinare file non salvato?", "Il file è danneggiato o non esiste, non può essere aperto!"},
    {1041, "保存されていないファイルを復元します？", "ファイルが壊れているか存在しない場合は、開くことができません！"},
    {1042, "저장되지 않은 파일을 복원?", "파일이 손상되거나 존재하지 않는 열 수 없습니다!"},
    {1043, "Het niet-opgeslagen bestand te herstellen?", "Het bestand is beschadigd of niet bestaat, kan niet worden geopend!"},
    {1045, "Przywróć niezapisany plik?", "Plik jest uszkodzony lub nie istnieje, nie można otworzyć."},
    {1048, "Restaura fișierul nemântuiți?", "Fișierul este deteriorat sau nu există, nu poate fi deschis!"},
    {1049, "Нужно ли восстанавливать несохраненные файл?", "Файл был поврежден или не существует, не может быть открыт!"},
    {1051, "Obnoviť neuložený súbor?", "Súbor je poškodený alebo neexistuje, nemožno ho otvoriť."},
    {1053, "Återställa osparad fil?", "Filen är skadad eller inte existerar, inte kan öppnas."},
    {1054, "เรียกคืนไฟล์ที่ไม่ได้บันทึกไว้?", "แฟ้มดังกล่าวจะได้รับความเสียหายหรือไม่อยู่ไม่สามารถเปิดได้!"},
    {1057, "Mengembalikan file yang belum disimpan?", "Berkas tersebut rusak atau tidak ada, tidak dapat dibuka!"},
    {1061, "Taasta salvestamata faili?", "Fail on rikutud või ei ole, ei saa avada!"},
    {1065, "برای بازگرداندن فایل ذخیره نشود؟", "فایل باز نمیشود. ذخیره نمی شود و یا آسیب دیده"},
    {1087, "Restore the unsaved file?", "The file is damaged or does not exist, cannot be opened!"},
    {1104, "Restore the unsaved file?", "The file is damaged or does not exist, cannot be opened!"},
    {2052, "是否恢复未保存的文件?", "该文件已损坏或不存在，无法打开!"},
    {3082, "¿Recuperar el archivo no guardado?", "El archivo está dañado o no existe. ¡No se puede abrir!"},
};

} // namespace

// Language ids match whole, with no step to a related language: 1036 finds its French row, but
// 3084 has none and gets English. Any message id other than kRestoreQuestion gives the cannot-open
// text.
QString launcherString(int id, int languageId) {
    const LauncherText* english = nullptr;
    for (const LauncherText& t : kTexts) {
        // Remembered on the way, so a search without a match needs no second pass.
        if (t.languageId == 1033) english = &t;
        if (t.languageId == languageId) return QString::fromUtf8(id == kRestoreQuestion ? t.restoreQuestion : t.cannotOpen);
    }
    return QString::fromUtf8(id == kRestoreQuestion ? english->restoreQuestion : english->cannotOpen);
}

int userInterfaceLanguageId() {
    const LCID id = kp::win::localeIdOf(QLocale());
    // Zero stands for a locale without an id. A nonzero id that has no row is returned as it is
    // and left to launcherString.
    return id != 0 ? int(id) : 1033;
}

} // namespace kp::launcher
