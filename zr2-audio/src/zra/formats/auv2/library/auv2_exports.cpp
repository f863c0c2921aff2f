// The factory a host reaches through the component manager. It lives apart
// from the unit's code so that the library is linked with the application
// object's plug-in form, which its editor windows run.

#include "zra/formats/auv2/auv2_entry.h"
#include "zra/formats/common/plugin/plugin_app_main.h"

#include "detached/linux/plugin_editor.h"

extern "C" zra::au::AudioComponentPlugInInterface* ZraAuFactory(const zra::au::AudioComponentDescription*) {
    // Editor windows run the framework on the shared app thread.
    plugin_detached::setAppMain(&zra::pluginAppMain);
    return zra::makeAuInterface(zra::thisPlugin(), &zra::auLookup);
}
