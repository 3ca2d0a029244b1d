/*
 * Drives a keyed tree through adding, placing, removing, expanding and selecting nodes, then
 * checks the built-in picture lists. Most tree tests start from the same six-node shape and look
 * nodes up by key, because item pointers do not outlive a rebuild or a removal. Signal spies
 * separate what code does quietly from what counts as a user's choice. The picture tests rely on
 * one-based indexes, the same numbering the tree's image arguments use.
 */
#include "Failure.h"
#include "ImageList.h"
#include "TreeView.h"

#include "TestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

class TreeViewTest : public ZviTest {
protected:
    // The remittance tree's shape: two roots, two branches, remittances.
    void construir()
    {
        // Clearing first lets this run twice in one test; otherwise the second run would add keys
        // already in use, which is an error.
        tvw.Clear();
        tvw.Add({}, TreeView::Relationship::Last, "\\ALTA DOCUMENTOS\\", "ALTA DOCUMENTOS", 11);
        tvw.Add({}, TreeView::Relationship::Last, "\\HISTORICO\\", "HISTORICO", 11);
        tvw.Add("\\HISTORICO\\", TreeView::Relationship::Child, "\\OTRAS\\", "OTRAS", 11);
        // Key 17 and text "Remesa b" go in ahead of key 3 and "Remesa a", so sorting by either key
        // or text would change the expected order.
        tvw.Add("\\OTRAS\\", TreeView::Relationship::Child, "\\OTRAS\\17", "Remesa b", 10);
        tvw.Add("\\OTRAS\\", TreeView::Relationship::Child, "\\OTRAS\\3", "Remesa a", 10);
        tvw.Add("\\HISTORICO\\", TreeView::Relationship::Child, "\\ZELV\\", "ZELV", 11);
    }
    QStringList claves() const
    {
        // Nodes are numbered from 1 to Count() inclusive, across all levels of the tree.
        QStringList out;
        for (int i = 1; i <= tvw.Count(); ++i)
            out << tvw.Key(tvw.NodeAt(i));
        return out;
    }

    TreeView tvw;
};

TEST_F(TreeViewTest, NodesAreFoundByKeyAndKeepTheOrderOfAddingAcrossRebuilds)
{
    construir();
    const QStringList primera = claves();
    EXPECT_EQ(primera, (QStringList{"\\ALTA DOCUMENTOS\\", "\\HISTORICO\\", "\\OTRAS\\", "\\OTRAS\\17", "\\OTRAS\\3",
                                    "\\ZELV\\"}));
    QTreeWidgetItem* historico = tvw.Node("\\HISTORICO\\");
    ASSERT_NE(historico, nullptr);
    EXPECT_EQ(historico, tvw.NodeAt(2));
    EXPECT_EQ(historico->childCount(), 2);
    EXPECT_EQ(tvw.Key(historico->child(0)), "\\OTRAS\\");
    EXPECT_EQ(tvw.Node("\\OTRAS\\")->child(0)->text(0), "Remesa b") << "no sorting of the texts";
    EXPECT_EQ(tvw.NodeByText("ZELV"), tvw.Node("\\ZELV\\"));
    EXPECT_EQ(tvw.Image(tvw.Node("\\OTRAS\\3")), 10);
    EXPECT_EQ(tvw.Node("\\NADA\\"), nullptr);

    // A second build must give the same keys in the same order, with two roots and not four.
    construir();
    EXPECT_EQ(claves(), primera);
    EXPECT_EQ(tvw.topLevelItemCount(), 2);
}

TEST_F(TreeViewTest, RelativePlacesAndRefusedKeys)
{
    construir();
    // HISTORICO starts with OTRAS, ZELV. Previous puts "antes" just before ZELV, Next puts
    // "después" just after OTRAS, and First puts "primero" ahead of all its siblings, which gives
    // the five texts checked below.
    tvw.Add("\\ZELV\\", TreeView::Relationship::Previous, "\\ANTES\\", "antes");
    tvw.Add("\\OTRAS\\", TreeView::Relationship::Next, "\\DESPUES\\", "después");
    tvw.Add("\\OTRAS\\", TreeView::Relationship::First, "\\PRIMERO\\", "primero");
    QTreeWidgetItem* historico = tvw.Node("\\HISTORICO\\");
    QStringList hijos;
    for (int i = 0; i < historico->childCount(); ++i)
        hijos << historico->child(i)->text(0);
    EXPECT_EQ(hijos, (QStringList{"primero", "OTRAS", "después", "antes", "ZELV"}));

    // The key is already held by a root, so the add fails whatever its place in the tree; the next
    // one fails because the relative it names does not exist.
    const Failure repetida = fallaCon([&] { tvw.Add({}, TreeView::Relationship::Last, "\\HISTORICO\\", "x"); });
    EXPECT_EQ(repetida.number(), TreeView::kErrClaveRepetida);
    const Failure sinPariente = fallaCon([&] { tvw.Add("\\NO\\", TreeView::Relationship::Child, "\\N\\", "x"); });
    EXPECT_EQ(sinPariente.number(), TreeView::kErrNodoNoEncontrado);

    tvw.Remove("\\OTRAS\\");
    EXPECT_EQ(tvw.Node("\\OTRAS\\17"), nullptr) << "children go with their node";
    // This works only if removing the branch also released the keys of its children, since a key
    // still registered would be refused as repeated.
    tvw.Add("\\HISTORICO\\", TreeView::Relationship::Child, "\\OTRAS\\17", "de nuevo");
    EXPECT_NE(tvw.Node("\\OTRAS\\17"), nullptr) << "a removed key may be used again";
}

TEST_F(TreeViewTest, ExpandingShowsTheOpenImageAndTellsTheWindow)
{
    ImageList lista;
    QPixmap cerrado(4, 4), abierto(4, 4);
    cerrado.fill(Qt::blue);
    abierto.fill(Qt::green);
    lista.Add(cerrado);
    lista.Add(abierto);
    tvw.setImageList(&lista);
    // Image 1 is the closed picture and image 2 the one shown while expanded, in the order they
    // were added to the list.
    QTreeWidgetItem* rama = tvw.Add({}, TreeView::Relationship::Last, "\\R\\", "R", 1, 2);
    tvw.Add("\\R\\", TreeView::Relationship::Child, "\\R\\1", "hijo", 1);
    QSignalSpy expand(&tvw, &TreeView::Expand);
    // The icon is fetched anew at each call, so the colour read is that of the node's present
    // state.
    auto color = [&] { return rama->icon(0).pixmap(4, 4).toImage().pixelColor(1, 1); };
    EXPECT_EQ(color(), QColor(Qt::blue));
    rama->setExpanded(true);
    EXPECT_EQ(expand.count(), 1);
    EXPECT_EQ(color(), QColor(Qt::green));
    rama->setExpanded(false);
    EXPECT_EQ(color(), QColor(Qt::blue));
}

TEST_F(TreeViewTest, SelectionByCodeIsQuietAndByUserIsANodeClick)
{
    construir();
    QSignalSpy clic(&tvw, &TreeView::NodeClick);
    // setSelectedItem is the route for code and emits no NodeClick, while a change of the current
    // item through the base class, as below, is reported as the user's.
    tvw.setSelectedItem(tvw.Node("\\OTRAS\\3"));
    EXPECT_EQ(tvw.SelectedKey(), "\\OTRAS\\3");
    EXPECT_EQ(clic.count(), 0);
    tvw.setCurrentItem(tvw.Node("\\ZELV\\")); // as a user's keys do
    ASSERT_EQ(clic.count(), 1);
    EXPECT_EQ(tvw.Key(clic.at(0).at(0).value<QTreeWidgetItem*>()), "\\ZELV\\");
    // Removing the selected node by code moves the highlight quietly.
    tvw.setSelectedItem(tvw.Node("\\OTRAS\\3"));
    // Qt moves the current item to a neighbour when the current one is removed; that move must not
    // be reported, so the count stays at 1.
    tvw.Remove("\\OTRAS\\3");
    EXPECT_EQ(clic.count(), 1);
    tvw.Clear();
    EXPECT_EQ(clic.count(), 1);
    EXPECT_EQ(tvw.Count(), 0);
    EXPECT_EQ(tvw.SelectedItem(), nullptr);
}

TEST_F(TreeViewTest, OneNodeClickPerMouseClick)
{
    construir();
    // The branches must be open and the widget shown, since visualItemRect gives no usable
    // rectangle for a node inside a collapsed parent.
    tvw.expandAll();
    tvw.resize(300, 300);
    tvw.show();
    QApplication::processEvents();
    QSignalSpy clic(&tvw, &TreeView::NodeClick);
    auto pulsar = [&](const char* clave) {
        QTest::mouseClick(tvw.viewport(), Qt::LeftButton, {}, tvw.visualItemRect(tvw.Node(clave)).center());
    };
    pulsar("\\OTRAS\\3");
    EXPECT_EQ(clic.count(), 1);
    // The first click changes the current node and is also a click, yet counts once; this one
    // changes nothing and must still count.
    pulsar("\\OTRAS\\3");
    EXPECT_EQ(clic.count(), 2) << "choosing the same node again is told too";
    // The node is the last child of its branch, so Down goes to the next visible row, the branch's
    // sibling ZELV.
    QTest::keyClick(&tvw, Qt::Key_Down);
    EXPECT_EQ(clic.count(), 3);
    EXPECT_EQ(tvw.SelectedKey(), "\\ZELV\\");
}

// The program's pictures are built in, at the indexes the windows use.
TEST(ImageListTest, ProgramPicturesSitAtTheirIndexes)
{
    const ImageList& more = ImageList::ilsMoreIcons();
    EXPECT_EQ(more.Count(), 12);
    for (int i : {1, 2, 7, 8, 9, 10, 11, 12})
        EXPECT_FALSE(more.Picture(i).isNull()) << i;
    // Slots 3 to 6 hold empty pictures: they keep the count at 12 and the later pictures at their
    // own indexes.
    for (int i : {3, 4, 5, 6})
        EXPECT_TRUE(more.Picture(i).isNull()) << i;
    EXPECT_NE(more.Picture(1).toImage(), more.Picture(2).toImage());
    // Indexes run from 1 to 12, so 0 and 13 lie just outside at either end and give a null picture
    // instead of failing.
    EXPECT_TRUE(more.Picture(0).isNull());
    EXPECT_TRUE(more.Picture(13).isNull());
    EXPECT_EQ(ImageList::ilsImagenes().Count(), 2);
    EXPECT_FALSE(ImageList::ilsImagenes().Picture(2).isNull());
    EXPECT_EQ(ImageList::ilsEstadosCaptura().Count(), 4);
    EXPECT_FALSE(ImageList::ilsEstadosCaptura().Picture(4).isNull());
    EXPECT_EQ(ImageList::ilsLector().Count(), 3);
    EXPECT_FALSE(ImageList::ilsLector().Picture(3).isNull());
}

} // namespace
