/*
 * Builds one template each of the signal, block, mux and documentation kinds and reads back the
 * eight texts that every template exposes. The constructors differ in what they accept, so the
 * table shows which texts come from arguments and which the kind fills in itself. The first three
 * templates then create parameters, which must start out editable and with an empty value.
 */
#include "KvPersonalitiesTestSupport.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamBlock.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamSignal.h"
#include "toolkit/personalities/KvParamTemplateDoc.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::personalities;

// The kinds whose file elements lack some attributes supply fixed texts of their own.
TEST(KvParamTemplate, KindsSupplyTheirFixedTexts)
{
    const KvParamTemplateSignal signal("port[0]", "Out", "G", "D", "false", "true", false, "true", "ip", "false", true,
                                       validation::KvConstraintTemplateList());
    const KvParamTemplateBlock block("blk", "Blk", "G", "D", "true", "false", "cnt", "false",
                                     validation::KvConstraintTemplateList());
    const KvParamTemplateMux mux("mux", "Mux", "G", { "c[0]" }, {}, "ip", "false",
                                 validation::KvConstraintTemplateList());
    const KvParamTemplateDoc doc("doc", "Doc", "G", "D", "def", "true", "false", "link");
    const struct
    {
        const KvParamTemplate *paramTemplate;
        const char *texts;
    } cases[] = {
        { &signal, "port[0]|Out|G|D||false|true|true" },
        { &block, "blk|Blk|G|D||true|true|false" },
        { &mux, "mux|Mux|G|||true|true|false" },
        { &doc, "doc|Doc|G|D|def|true|false|false" },
    };
    // The texts join in the order id, name, group, description, default, visible, editable, in
    // summary. An empty text leaves two bars side by side, so the mux row has three in a row for
    // its empty description and default.
    for (const auto &c : cases) {
        const KvParamTemplate &t = *c.paramTemplate;
        EXPECT_EQ(QStringList({ t.id(), t.name(), t.group(), t.description(), t.defaultValue(), t.visible(),
                                t.editable(), t.inSummary() })
                      .join('|'),
                  QString::fromUtf8(c.texts));
    }
    EXPECT_FALSE(block.multiSelect());
    EXPECT_FALSE(signal.multiSelect());

    // These locals own the parameters, while the loop below borrows raw pointers from them.
    const auto signalParam = signal.createParam();
    const auto blockParam = block.createParam();
    const auto muxParam = mux.createParam();
    for (const parameters::KvParam *param : { signalParam.get(), blockParam.get(), muxParam.get() }) {
        SCOPED_TRACE(param->id().toStdString());
        EXPECT_TRUE(param->editable());
        EXPECT_EQ(param->value(), QString());
    }
    // The cast is unchecked and relies on the block template creating a KvParamBlock.
    EXPECT_FALSE(static_cast<parameters::KvParamBlock &>(*blockParam).isMultiSelect());
}
