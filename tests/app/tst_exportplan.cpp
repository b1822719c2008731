// The export plan: comma text, derived names, mask expansion, the walk and
// its names, writers and colours, the refusals before anything is written,
// and real exports into a temporary folder.
#include "ExportPlan.h"

#include "CTPSpriteUnit.h"
#include "FileUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include <string>
#include <vector>

// Qt Test carries column values in QVariant, which needs the list type to be declared as a
// metatype. The macro has to stand at global scope and ahead of the first addColumn or QFETCH that
// uses the type.
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

using Strings = std::vector<std::string>;

// A unit sprite's shapes: Move with 5 headings of 3 frames (ten images per
// frame), Idle with 1 heading of 2 frames (two images per frame).
TExportShapes Gu001Shapes()
{
    // The braces zero all the shapes first, so blocks not set here have no frames and add no
    // files. The three numbers are frames per heading, headings and images in total: 3 frames * 10
    // = 30 for Move and 2 * 2 = 4 for Idle.
    TExportShapes shapes{};
    shapes[0] = {3, 5, 30};
    shapes[2] = {2, 1, 4};
    return shapes;
}

// Gives a request in which the directories and the colours all differ, so a plan that picks the
// wrong one fails a comparison. Mask, letters, directory creation and separate colours keep their
// defaults unless a test sets them. The /out paths serve for planning alone; tests that write
// replace the ones they use.
TExportRequest BaseRequest(int mode, int fileType = 0)
{
    TExportRequest r;
    r.ExportMode = mode;
    r.ImageFileType = fileType;
    r.SpriteType = "U";
    r.SpriteNumber = "001";
    r.PixImageDir = "/out/pix";
    r.MaskImageDir = "/out/mask";
    r.ShadowImageDir = "/out/shadow";
    r.BGColor = 0x0000FF;
    r.SHColor = 0x00FF00;
    r.ShImgBGColor = 0x111111;
    r.ShImgSHColor = 0x222222;
    r.MaskImgBGColor = 0x333333;
    r.MaskImgMskColor = 0x444444;
    return r;
}

Strings FileNames(const TExportPlan &plan)
{
    Strings names;
    // Collects the names through the plan's own walk, so their order is the writing order that the
    // tests compare.
    plan.ForEachFile([&](const TExportFile &f) { names.push_back(f.FileName); });
    return names;
}

// Turns the outcome of Build into a message and a short word for the exception type. A request
// that is accepted gives an empty string and leaves kind untouched. An exception of a type not
// caught here escapes and fails the test.
QString Refusal(const TExportRequest &request, const TExportShapes &shapes, QString *kind = nullptr)
{
    try {
        TExportPlan::Build(request, shapes);
    } catch (const ENothingToExport &e) {
        if (kind) *kind = "nothing";
        return QString::fromStdString(e.Message());
    } catch (const EExportRefused &e) {
        if (kind) *kind = "refused";
        return QString::fromStdString(e.Message());
    } catch (const EListError &e) {
        if (kind) *kind = "list";
        return QString::fromStdString(e.Message());
    }
    return {};
}

// A small unit sprite built through the model: Move with five headings of two
// frames, Idle with one heading of two frames whose second image is absent.
// Every image differs, so a wrong image index shows in the files.
void BuildSprite(TCTPSpriteFile &sprite)
{
    sprite.SetKind(4);
    TCTPAnimBlock &move = sprite.MoveAnim();
    // Being directional gives the block five headings, so two frames make 2 * 10 = 20 images; Idle
    // below has one heading and 2 * 2 = 4.
    move.SetIsDirectional(1);
    move.SetNumFrames(2);
    for (std::uint16_t i = 0; i < move.TotNumFrames(); ++i) {
        // The step adds 1 to red, 2 to green and 1 to blue in 5-6-5. The largest value, 20 *
        // 0x0841 = 0xA514, still fits in 16 bits, so no two images share a colour.
        const std::uint16_t c = std::uint16_t(0x0841 * (i + 1));
        // A colour run, a shadow run and a feathered pixel; then a shorter row.
        move.GetFrame(i)->SetRows({std::vector<std::uint16_t>{0x0C02, c, std::uint16_t(c ^ 0xF800), 0x0D01, 0x0F80, c},
                                   std::vector<std::uint16_t>{0x0A01, 0x0C01, std::uint16_t(~c)}});
    }
    TCTPAnimBlock &idle = sprite.IdleAnim();
    idle.SetIsDirectional(0);
    idle.SetNumFrames(2);
    // Image 1 gets no rows on purpose: it is Idle's second exported frame, and the export has to
    // pass over it.
    idle.GetFrame(0)->SetRows({std::vector<std::uint16_t>{0x0C01, 0x1234}});
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers check
// for emptiness before they compare contents.
QByteArray FileBytes(const std::string &name)
{
    QFile f(QString::fromStdString(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the frame image's own writer makes of the same image and colours.
QByteArray Reference(TCTPSpriteFile &sprite, const TExportFile &file, bool targa, const std::string &path)
{
    // Finds the image through the block and index that the plan recorded, so this checks the
    // writer and the colours but not whether the plan chose the right block. The last test covers
    // that choice with its own list.
    const TCTPGraphic *g = sprite.GetAnim(file.Anim)->GetFrame(std::uint16_t(file.ImageIndex));
    const TExportColors &c = file.Colors;
    // The plan's element decides which writer is called. Combined, mask and shadow pictures take
    // two colours; the two pixel pictures take the background alone. The format comes from the
    // targa flag, not from the path, which may have no extension.
    switch (file.Element) {
    case TExportElement::Combined:
        targa ? g->SaveCombinedToTGA(path, c.Back, c.Second, 0) : g->SaveCombinedToBMP(path, c.Back, c.Second, 0);
        break;
    case TExportElement::MaskedPixels:
        targa ? g->SaveMaskedPixelsToTGA(path, c.Back) : g->SaveMaskedPixelsToBMP(path, c.Back);
        break;
    case TExportElement::Pixels:
        targa ? g->SavePixelsToTGA(path, c.Back) : g->SavePixelsToBMP(path, c.Back);
        break;
    case TExportElement::Mask:
        targa ? g->SaveMaskToTGA(path, c.Back, c.Second) : g->SaveMaskToBMP(path, c.Back, c.Second);
        break;
    case TExportElement::Shadow:
        targa ? g->SaveShadowToTGA(path, c.Back, c.Second) : g->SaveShadowToBMP(path, c.Back, c.Second);
        break;
    }
    return FileBytes(path);
}

// Counts through all sub-directories but leaves directories themselves out, so a folder that bears
// a picture's name does not raise the number.
int CountFiles(const QString &dir)
{
    int n = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir.toStdString()))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

} // namespace

// The tests go from the text helpers to plans that are merely built, and then to plans that are
// executed. Build does all the checking and naming; Execute writes the files from the finished
// plan. This split lets most tests run without touching the disk.
class TestExportPlan : public QObject {
    Q_OBJECT
private slots:
    void splitCommaText_data();
    void splitCommaText();
    void joinCommaTextRoundTrips();
    void deriveSpriteName_data();
    void deriveSpriteName();
    void expandFileNameMask_data();
    void expandFileNameMask();
    void namesInWritingOrder_data();
    void namesInWritingOrder();
    void elementsAndColours();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void directoriesToCreate_data();
    void directoriesToCreate();
    void exportWritesWhatTheWritersWrite_data();
    void exportWritesWhatTheWritersWrite();
    void failedWriteKeepsEarlierFiles();
    void workAndVictoryDeathKeepTheirLettersAndOrder();
};

void TestExportPlan::splitCommaText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Strings>("items");
    QTest::newRow("letters") << "M,A,I,V,W,E,F" << Strings{"M", "A", "I", "V", "W", "E", "F"};
    // A comma at the very end does not open a new item, while the commas in the next row do give
    // empty ones. JoinCommaText has to allow for this when the last item is empty.
    QTest::newRow("comma at the end adds nothing") << "M,A," << Strings{"M", "A"};
    QTest::newRow("empty items between commas") << ",,x" << Strings{"", "", "x"};
    QTest::newRow("blank splits an item") << "M 1,A" << Strings{"M", "1", "A"};
    QTest::newRow("blanks around items") << "  a ,\t b  " << Strings{"a", "b"};
    QTest::newRow("quoted comma") << "\"a,b\",c" << Strings{"a,b", "c"};
    // The raw text is "x""y","" with its quotes: inside a quoted item a doubled quote stands for
    // one, and a quoted empty item counts even at the end.
    QTest::newRow("doubled quote") << "\"x\"\"y\",\"\"" << Strings{"x\"y", ""};
    QTest::newRow("unclosed quote takes the rest") << "a,\"b c" << Strings{"a", "b c"};
    QTest::newRow("empty text") << "" << Strings{};
}

void TestExportPlan::splitCommaText()
{
    QFETCH(QString, text);
    QFETCH(Strings, items);
    QCOMPARE(SplitCommaText(text.toStdString()), items);
}

void TestExportPlan::joinCommaTextRoundTrips()
{
    QCOMPARE(JoinCommaText({"M", "A", "I", "V", "W", "E", "F"}), std::string("M,A,I,V,W,E,F"));
    // The items cover what a plain join would break: a blank, an empty item, a comma, a quote and
    // a tab. One harmless item stands last, so the empty last item gets a check of its own.
    const Strings awkward{"M 1", "", "a,b", "x\"y", "\t", "P"};
    QCOMPARE(SplitCommaText(JoinCommaText(awkward)), awkward);
    // An empty last cell survives too (a plain join would lose it).
    const Strings lastEmpty{"M", "A", "I", "V", "W", "E", ""};
    QCOMPARE(SplitCommaText(JoinCommaText(lastEmpty)), lastEmpty);
}

void TestExportPlan::deriveSpriteName_data()
{
    // The expected values follow one rule: drop the extension from the last dot on, skip the first
    // character, take the next one as the type and up to six more as the number.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::newRow("unit") << "GU001.spr" << "U" << "001";
    QTest::newRow("one letter") << "G.spr" << "" << "";
    QTest::newRow("nothing opened") << "" << "" << "";
    // The eight digits 00123456 follow the type, and the first six of them, 001234, are kept.
    QTest::newRow("number cut at six") << "GU00123456.spr" << "U" << "001234";
    QTest::newRow("no extension") << "GX12" << "X" << "12";
    // Removing .spr leaves Ga.b, so the type is a and the rest, including the earlier dot, becomes
    // the number.
    QTest::newRow("last dot only") << "Ga.b.spr" << "a" << ".b";
    QTest::newRow("code points, not bytes") << QString::fromUtf8("GÜ0é1.spr") << QString::fromUtf8("Ü")
                                           << QString::fromUtf8("0é1");
}

void TestExportPlan::deriveSpriteName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, type);
    QFETCH(QString, number);
    const TDerivedSpriteName d = DeriveSpriteName(fileName.toStdString());
    QCOMPARE(QString::fromStdString(d.SpriteType), type);
    QCOMPARE(QString::fromStdString(d.SpriteNumber), number);
}

void TestExportPlan::expandFileNameMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expanded");
    // The values passed by the test are type U, number 001, animation M, element C and heading 1,
    // which the default mask joins behind a G.
    QTest::newRow("built-in") << DefaultExportMask << "U" << "GU001MC1";
    QTest::newRow("markers repeat") << "%a%a-%h" << "U" << "MM-1";
    QTest::newRow("upper case is literal") << "%T%N" << "U" << "%T%N";
    // The markers are replaced one after another over the whole text: G%t%n first becomes G%n%n
    // and then G001001. A value can therefore bring in a marker whose turn comes later.
    QTest::newRow("later marker in a value") << "G%t%n" << "%n" << "G001001";
    // Text that was just inserted is not searched again for the same marker; otherwise this value
    // would expand without end.
    QTest::newRow("value holds its own marker") << "G%t" << "x%ty" << "Gx%ty";
}

void TestExportPlan::expandFileNameMask()
{
    QFETCH(QString, mask);
    QFETCH(QString, type);
    QFETCH(QString, expanded);
    QCOMPARE(QString::fromStdString(ExpandFileNameMask(mask.toStdString(), type.toStdString(), "001", "M", "C", "1")),
             expanded);
}

void TestExportPlan::namesInWritingOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<Strings>("first");   // the first names, in order
    QTest::addColumn<Strings>("last");    // the last names, in order
    QTest::addColumn<int>("count");
    // A name is the directory, the expanded mask, a dot, the frame number from 0 and the
    // extension. Frames run fastest, then headings, then blocks: 5 * 3 for Move plus 1 * 2 for
    // Idle makes 17 files.
    QTest::newRow("mode 1 targa")
        << 1 << 0 << DefaultExportMask
        << Strings{"/out/pix/GU001MC1.0.tga", "/out/pix/GU001MC1.1.tga", "/out/pix/GU001MC1.2.tga",
                   "/out/pix/GU001MC2.0.tga"}
        << Strings{"/out/pix/GU001MC5.2.tga", "/out/pix/GU001IC1.0.tga", "/out/pix/GU001IC1.1.tga"} << 17;
    // Mode 2 writes two files for a frame before it goes on to the next, one with letter A and one
    // with S in the shadow directory, so 17 frames give 34 files.
    QTest::newRow("mode 2 bitmap")
        << 2 << 1 << DefaultExportMask
        << Strings{"/out/pix/GU001MA1.0.bmp", "/out/shadow/GU001MS1.0.bmp", "/out/pix/GU001MA1.1.bmp"}
        << Strings{"/out/pix/GU001IA1.1.bmp", "/out/shadow/GU001IS1.1.bmp"} << 34;
    // Mode 3 writes three files per frame, with the letters P, M and S, each into its own
    // directory: 17 * 3 = 51.
    QTest::newRow("mode 3 targa")
        << 3 << 0 << DefaultExportMask
        << Strings{"/out/pix/GU001MP1.0.tga", "/out/mask/GU001MM1.0.tga", "/out/shadow/GU001MS1.0.tga",
                   "/out/pix/GU001MP1.1.tga"}
        << Strings{"/out/shadow/GU001IS1.1.tga"} << 51;
    // Type and number differ, so a swap of the two would show.
    QTest::newRow("number and type in their places")
        << 1 << 0 << "%n-%t-%a%e%h" << Strings{"/out/pix/001-U-MC1.0.tga"} << Strings{"/out/pix/001-U-IC1.1.tga"}
        << 17;
    // Both separators split the name into directories on this platform too, so the result has
    // forward slashes throughout.
    QTest::newRow("backslash and slash make sub-directories")
        << 1 << 0 << "%a\\%h/G%n" << Strings{"/out/pix/M/1/G001.0.tga"} << Strings{"/out/pix/I/1/G001.1.tga"} << 17;
    QTest::newRow("colon is a plain character")
        << 1 << 0 << "%a:%h" << Strings{"/out/pix/M:1.0.tga"} << Strings{"/out/pix/I:1.1.tga"} << 17;
}

void TestExportPlan::namesInWritingOrder()
{
    QFETCH(int, mode);
    QFETCH(int, fileType);
    QFETCH(QString, mask);
    QFETCH(Strings, first);
    QFETCH(Strings, last);
    QFETCH(int, count);
    TExportRequest request = BaseRequest(mode, fileType);
    request.Mask = mask.toStdString();
    const TExportPlan plan = TExportPlan::Build(request, Gu001Shapes());
    const Strings names = FileNames(plan);
    // The count is compared before the slices are taken. A failed QCOMPARE leaves the function, so
    // the iterators below cannot run past a list that is too short.
    QCOMPARE(int(names.size()), count);
    QCOMPARE(int(plan.FileCount()), count);
    QCOMPARE(Strings(names.begin(), names.begin() + first.size()), first);
    QCOMPARE(Strings(names.end() - last.size(), names.end()), last);
}

void TestExportPlan::elementsAndColours()
{
    // Mode 3, first frame: pixels, mask, shadow, each with its colours; the
    // image index of heading h is 2 * NumFrames * h.
    struct Row {
        // Without separate colours the mask is white on black and the shadow uses the general
        // background and shadow colours. With them, mask and shadow take their own pairs from the
        // request. The plain pixels use the general background in both cases, and their unused
        // second colour is 0.
        bool diverse;
        TExportColors pixels, mask, shadow;
    } rows[] = {
        {false, {0x0000FF, 0}, {0x000000, 0xFFFFFF}, {0x0000FF, 0x00FF00}},
        {true, {0x0000FF, 0}, {0x333333, 0x444444}, {0x111111, 0x222222}},
    };
    for (const Row &row : rows) {
        TExportRequest request = BaseRequest(3);
        request.DiverseColors = row.diverse;
        const std::vector<TExportFile> files = TExportPlan::Build(request, Gu001Shapes()).Files();
        const TExportColors expected[] = {row.pixels, row.mask, row.shadow};
        const TExportElement elements[] = {TExportElement::Pixels, TExportElement::Mask, TExportElement::Shadow};
        // The first three files belong to one frame, so indexes 0 to 2 cover the three elements in
        // writing order.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(files[i].Element, elements[i]);
            QCOMPARE(files[i].Colors.Back, expected[i].Back);
            QCOMPARE(files[i].Colors.Second, expected[i].Second);
        }
        // Heading 1 of Move (3 frames) starts at image 6; Idle at image 0.
        QCOMPARE(files[9].ImageIndex, 6u);
        QCOMPARE(files[9].Anim, 0u);
        // Five headings of 9 files take the indexes 0 to 44, so files[45] is the first one of
        // Idle.
        QCOMPARE(files[45].Anim, 2u);
        QCOMPARE(files[45].ImageIndex, 0u);
    }
    // The combined file: the background and the shadow colour.
    const std::vector<TExportFile> combined = TExportPlan::Build(BaseRequest(1), Gu001Shapes()).Files();
    QCOMPARE(combined[0].Element, TExportElement::Combined);
    QCOMPARE(combined[0].Colors.Back, 0x0000FFu);
    QCOMPARE(combined[0].Colors.Second, 0x00FF00u);
}

void TestExportPlan::refusedBeforeWriting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("anims");
    QTest::addColumn<QString>("headings");
    QTest::addColumn<QString>("shadowDir");
    QTest::addColumn<bool>("flashFrames");
    QTest::addColumn<bool>("directionalIdle");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // The defaults are copied into short names so that a row shows at once which of its inputs
    // departs from them.
    const QString m = DefaultExportMask, a = DefaultAnimTypes, h = DefaultHeadingLetters, s = "/out/shadow";
    QTest::newRow("no mode") << 0 << 0 << m << a << h << s << false << false << "nothing" << "No export mode selected";
    QTest::newRow("no format") << 1 << -1 << m << a << h << s << false << false << "nothing"
                               << "No image format selected";
    QTest::newRow("format 5") << 1 << 5 << m << a << h << s << false << false << "nothing"
                              << "No image format selected";
    // Mode 2 writes shadow files and so needs their directory. The unused-directory row below
    // leaves the same field empty in mode 1, which writes no shadow files, and is accepted.
    QTest::newRow("empty shadow directory") << 2 << 0 << m << a << h << "" << false << false << "refused"
                                            << "No image directory set for the shadow images";
    QTest::newRow("unused empty directory is fine") << 1 << 0 << m << a << h << "" << false << false << "" << "";
    QTest::newRow("dot-dot in the mask") << 1 << 0 << "..\\G%n%a%e%h" << a << h << s << false << false << "refused"
                                         << "The file name mask leads outside the image directory";
    // The mask itself has no dot-dot here; it arrives with the animation letter. The check must
    // therefore look at the expanded name and not at the mask alone.
    QTest::newRow("dot-dot from a letter") << 1 << 0 << "%a/G%n%e%h" << "..,A,I,V,W,E,F" << h << s << false << false
                                           << "refused" << "The file name mask leads outside the image directory";
    // With no %h in the mask, headings 1 and 2 of Move both give G001MC.0, and the message names
    // the first such file.
    QTest::newRow("names collide") << 1 << 0 << "G%n%a%e" << a << h << s << false << false << "refused"
                                   << "The file name mask gives the same name to different images: "
                                      "/out/pix/G001MC.0.tga";
    // Headings 2 and 3 share the letter 2, so the third heading's first frame repeats a name
    // already given to the second.
    QTest::newRow("equal letters collide") << 1 << 0 << m << a << "1,2,2,4,5" << s << false << false << "refused"
                                           << "The file name mask gives the same name to different images: "
                                              "/out/pix/GU001MC2.0.tga";
    // Six letters have the indexes 0 to 5 and Flash is block 6. The letter is looked up when the
    // block has frames; the next row has an empty Flash and passes with the same list.
    QTest::newRow("six anim letters, Flash with frames") << 1 << 0 << m << "M,A,I,V,W,E" << h << s << true << false
                                                         << "list" << "List index out of bounds (6)";
    QTest::newRow("six anim letters, Flash empty") << 1 << 0 << m << "M,A,I,V,W,E" << h << s << false << false << ""
                                                   << "";
    // Move has five headings but the list ends at index 2, so the fourth heading, index 3, is the
    // first to fail.
    QTest::newRow("three heading letters") << 1 << 0 << m << a << "1,2,3" << s << false << false << "list"
                                           << "List index out of bounds (3)";
    // The shape claims five headings of two frames but has 4 images, 0 to 3. Heading 1 would start
    // at image 2 * 2 * 1 = 4, the index in the message.
    QTest::newRow("directional Idle has images for one heading")
        << 1 << 0 << m << a << h << s << false << true << "list" << "List index out of bounds (4)";
}

void TestExportPlan::refusedBeforeWriting()
{
    QFETCH(int, mode);
    QFETCH(int, fileType);
    QFETCH(QString, mask);
    QFETCH(QString, anims);
    QFETCH(QString, headings);
    QFETCH(QString, shadowDir);
    QFETCH(bool, flashFrames);
    QFETCH(bool, directionalIdle);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TExportRequest request = BaseRequest(mode, fileType);
    request.Mask = mask.toStdString();
    request.AnimTypes = anims.toStdString();
    request.Headings = headings.toStdString();
    request.ShadowImageDir = shadowDir.toStdString();
    TExportShapes shapes = Gu001Shapes();
    // One frame and one heading need two images, which makes Flash a valid block, so that its
    // missing letter is the sole reason for the refusal.
    if (flashFrames)
        shapes[6] = {1, 1, 2};
    if (directionalIdle)
        shapes[2] = {2, 5, 4};
    QString gotKind;
    // The message has to be fetched first because this call also fills gotKind. An accepted
    // request leaves it null, which compares equal to the empty text in the table.
    QCOMPARE(Refusal(request, shapes, &gotKind), message);
    QCOMPARE(gotKind, kind);
}

void TestExportPlan::directoriesToCreate_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("pixDir");
    QTest::addColumn<bool>("create");
    QTest::addColumn<Strings>("directories");
    QTest::addColumn<QString>("firstFile");
    // The list holds a directory once, in the order in which the files need it, although several
    // frames go into the same one.
    QTest::newRow("sub-directories per anim and heading")
        << "%a\\%h\\G%n" << "/out/pix" << true
        << Strings{"/out/pix/M/1", "/out/pix/M/2", "/out/pix/M/3", "/out/pix/M/4", "/out/pix/M/5", "/out/pix/I/1"}
        << "/out/pix/M/1/G001.0.tga";
    // The file names stay the same when creation is off; the plan just lists no directories to
    // make.
    QTest::newRow("creation off") << "%a\\%h\\G%n" << "/out/pix" << false << Strings{} << "/out/pix/M/1/G001.0.tga";
    QTest::newRow("the layer directory itself") << DefaultExportMask << "/out/pix" << true << Strings{"/out/pix"}
                                                << "/out/pix/GU001MC1.0.tga";
    QTest::newRow("trailing separator joins once") << DefaultExportMask << "/out/pix/" << true << Strings{"/out/pix"}
                                                   << "/out/pix/GU001MC1.0.tga";
    // A dot-dot is allowed in the directory the user chose, where it is resolved: /out/sub/../pix
    // becomes /out/pix. The refusals above concern a dot-dot that comes from the mask.
    QTest::newRow("dot-dot in the directory is resolved")
        << "x/G%n%a%h" << "/out/sub/../pix" << true << Strings{"/out/pix/x"} << "/out/pix/x/G001M1.0.tga";
    // A leading separator in the mask does not make the path absolute, and empty or single-dot
    // parts drop out, so the files stay below the chosen directory.
    QTest::newRow("leading and doubled separators")
        << "/%a//%h/./G%n" << "/out/pix" << true
        << Strings{"/out/pix/M/1", "/out/pix/M/2", "/out/pix/M/3", "/out/pix/M/4", "/out/pix/M/5", "/out/pix/I/1"}
        << "/out/pix/M/1/G001.0.tga";
}

void TestExportPlan::directoriesToCreate()
{
    QFETCH(QString, mask);
    QFETCH(QString, pixDir);
    QFETCH(bool, create);
    QFETCH(Strings, directories);
    QFETCH(QString, firstFile);
    TExportRequest request = BaseRequest(1);
    request.Mask = mask.toStdString();
    request.PixImageDir = pixDir.toStdString();
    request.AutoCreateDirs = create;
    const TExportPlan plan = TExportPlan::Build(request, Gu001Shapes());
    QCOMPARE(plan.Directories(), directories);
    QCOMPARE(QString::fromStdString(FileNames(plan).front()), firstFile);
}

void TestExportPlan::exportWritesWhatTheWritersWrite_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fileType");
    QTest::newRow("mode 1 targa") << 1 << 0;
    QTest::newRow("mode 2 bitmap") << 2 << 1;
    QTest::newRow("mode 3 targa") << 3 << 0;
    QTest::newRow("mode 3 bitmap") << 3 << 1;
}

void TestExportPlan::exportWritesWhatTheWritersWrite()
{
    QFETCH(int, mode);
    QFETCH(int, fileType);
    QTemporaryDir out, ref;
    QVERIFY(out.isValid() && ref.isValid());
    TCTPSpriteFile sprite;
    BuildSprite(sprite);

    TExportRequest request = BaseRequest(mode, fileType);
    // Mixing both separators and leaving the layers in separate directories makes the real export
    // go through directory creation as well as naming.
    request.Mask = "%a\\%h/G%t%n%e";
    request.AutoCreateDirs = true;
    request.DiverseColors = true;
    request.PixImageDir = out.filePath("pix").toStdString();
    request.MaskImageDir = out.filePath("mask").toStdString();
    request.ShadowImageDir = out.filePath("shadow").toStdString();
    const TExportPlan plan = TExportPlan::Build(request, ExportShapesOf(sprite));

    // An old file where the absent Idle image would go keeps its contents.
    const std::vector<TExportFile> files = plan.Files();
    // The last planned file belongs to Idle's second frame in all three modes, and BuildSprite
    // left that image absent. The two checks that follow guard this assumption.
    const TExportFile &absent = files[files.size() - 1];
    QCOMPARE(absent.Anim, 2u);
    QCOMPARE(absent.ImageIndex, 1u);
    // Execute has not run yet, so the directory for the old file has to be made here.
    std::filesystem::create_directories(std::filesystem::path(absent.FileName).parent_path());
    WriteFileAtomically(absent.FileName, std::vector<std::uint8_t>{'o', 'l', 'd'});

    // The mode number happens to equal the number of files per frame: 1, 2 or 3.
    const int perFrame = mode;
    // Move writes 5 * 2 images and Idle the one it has, so mode 3 expects 11 * 3 = 33 files
    // although the plan lists 36.
    const std::size_t expectedWritten = std::size_t((5 * 2 + 1) * perFrame);
    QCOMPARE(plan.Execute(sprite), expectedWritten);
    QCOMPARE(FileBytes(absent.FileName), QByteArray("old"));
    QVERIFY(QDir(out.filePath("pix/M/3")).exists());

    const bool targa = fileType == 0;
    int i = 0;
    for (const TExportFile &file : files) {
        // Modes 2 and 3 plan several files for the absent image. All of them are skipped, since
        // there is no image from which a reference could be made.
        if (file.Anim == 2 && file.ImageIndex == 1)
            continue;
        const QByteArray got = FileBytes(file.FileName);
        // Without this check, a file missing on both sides would give two empty arrays and pass as
        // equal.
        QVERIFY2(!got.isEmpty(), file.FileName.c_str());
        // The counter gives the reference files names of their own, in a second directory, so they
        // neither overwrite one another nor disturb the count of exported files.
        const QByteArray expected = Reference(sprite, file, targa, ref.filePath(QString::number(i++)).toStdString());
        QVERIFY2(got == expected, file.FileName.c_str());
        // The rows are 4 and 2 pixels wide, so the picture is 4 x 2. At 4 bytes a pixel behind the
        // 18-byte Targa header, that makes 50 bytes.
        if (targa && file.Anim == 0)
            QCOMPARE(got.size(), 18 + 4 * 4 * 2);  // 4 x 2 pixels, nothing after them
    }
    QCOMPARE(CountFiles(out.path()), int(expectedWritten) + 1);  // plus the old one, nothing else
}

void TestExportPlan::failedWriteKeepsEarlierFiles()
{
    // Without directory creation, a missing sub-directory ends the export
    // with the writer's error; the files before it stay.
    QTemporaryDir out;
    TCTPSpriteFile sprite;
    BuildSprite(sprite);
    TExportRequest request = BaseRequest(1);
    // The mask needs no element letter because mode 1 writes one file per frame. The animation
    // letter becomes a directory, of which only M is made below.
    request.Mask = "%a/G%n%h";
    request.PixImageDir = out.path().toStdString();
    QVERIFY(QDir(out.path()).mkdir("M"));
    const TExportPlan plan = TExportPlan::Build(request, ExportShapesOf(sprite));
    QVERIFY(plan.Directories().empty());
    // Idle's first file is the first one outside M: number 001, heading 1 and frame 0 give
    // G0011.0.
    const std::string failing = out.filePath("I/G0011.0.tga").toStdString();
    try {
        plan.Execute(sprite);
        QFAIL("the export should have failed");
    } catch (const Exception &e) {
        QCOMPARE(QString::fromStdString(e.Message()), QString::fromStdString("Cannot create file " + failing));
    }
    // All 5 * 2 files of Move were written before the failure, and the last of them, heading 5
    // frame 1, is checked by name.
    QCOMPARE(CountFiles(out.path()), 10);
    QVERIFY(QFile::exists(out.filePath("M/G0015.1.tga")));
}

void TestExportPlan::workAndVictoryDeathKeepTheirLettersAndOrder()
{
    // The block list shows Work before Victory/Death; the export keeps the
    // file's order, Victory/Death (letter V) before Work (letter W), and each
    // file holds its own block's image, also while the sprite's flag names
    // the block "Death".
    TCTPSpriteFile sprite;
    sprite.SetKind(4);
    sprite.IsDeathAnim = 1;
    TCTPAnimBlock &victory = sprite.VictoryDeathAnim();
    // One heading of two frames has four images; the export uses 0 and 1. The colours differ by i,
    // so a swapped image would show in the comparison.
    victory.SetIsDirectional(0);
    victory.SetNumFrames(2);
    for (std::uint16_t i = 0; i < victory.TotNumFrames(); ++i)
        victory.GetFrame(i)->SetRows({std::vector<std::uint16_t>{0x0C01, std::uint16_t(0xF800 + i)}});
    TCTPAnimBlock &work = sprite.WorkAnim();
    // Five headings of one frame make ten images, two per heading, so the headings start at images
    // 0, 2, 4, 6 and 8, as in the table below.
    work.SetIsDirectional(1);
    work.SetNumFrames(1);
    for (std::uint16_t i = 0; i < work.TotNumFrames(); ++i)
        work.GetFrame(i)->SetRows({std::vector<std::uint16_t>{0x0C02, std::uint16_t(0x07E0 + i), 0x001F}});

    QTemporaryDir out, ref;
    TExportRequest request = BaseRequest(1);
    request.PixImageDir = out.path().toStdString();
    const TExportPlan plan = TExportPlan::Build(request, ExportShapesOf(sprite));
    const std::string dir = out.path().toStdString() + "/";
    // Name, block and image of every file, in writing order.
    struct TExpected {
        std::string Name;
        const TCTPAnimBlock *Block;
        std::uint16_t Image;
    };
    // The blocks are named here by pointer and not taken from the plan, so a plan that pairs a
    // letter with the wrong block is caught by the file contents.
    const std::vector<TExpected> expected = {
        {"GU001VC1.0.tga", &victory, 0}, {"GU001VC1.1.tga", &victory, 1}, {"GU001WC1.0.tga", &work, 0},
        {"GU001WC2.0.tga", &work, 2},    {"GU001WC3.0.tga", &work, 4},    {"GU001WC4.0.tga", &work, 6},
        {"GU001WC5.0.tga", &work, 8}};
    Strings names;
    for (const TExpected &e : expected)
        names.push_back(dir + e.Name);
    QCOMPARE(FileNames(plan), names);

    // None of the listed images is absent, so the number of files written equals the length of the
    // table.
    QCOMPARE(plan.Execute(sprite), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string reference = ref.filePath(QString::number(i)).toStdString();
        expected[i].Block->GetFrame(expected[i].Image)->SaveCombinedToTGA(reference, request.BGColor, request.SHColor, 0);
        QVERIFY2(FileBytes(dir + expected[i].Name) == FileBytes(reference), expected[i].Name.c_str());
    }
    QCOMPARE(CountFiles(out.path()), int(expected.size()));

    // The files are written in that order: a write that fails at the last
    // Victory/Death file leaves the first one and no Work file.
    QTemporaryDir again;
    request.PixImageDir = again.path().toStdString();
    // A directory with the second file's name makes that write fail, while the first file can
    // still be created beside it.
    QVERIFY(QDir(again.path()).mkdir("GU001VC1.1.tga"));
    QVERIFY_THROWS_EXCEPTION(Exception, TExportPlan::Build(request, ExportShapesOf(sprite)).Execute(sprite));
    QVERIFY(QFile::exists(again.filePath("GU001VC1.0.tga")));
    // CountFiles leaves the blocking directory out, so 1 means the first Victory/Death file and no
    // Work file.
    QCOMPARE(CountFiles(again.path()), 1);
}

// The picture files are written and compared without a window, so the test runs with a core
// application and needs no display.
QTEST_GUILESS_MAIN(TestExportPlan)
#include "tst_exportplan.moc"
