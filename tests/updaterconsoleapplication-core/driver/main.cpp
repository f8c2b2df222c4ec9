// The console edition's test driver: the library's run with the real composition, except that the update
// processor is ScriptedUpdateProcessor and no agreements processor is registered. With
// REPLIVO_FAKE_COMPOSE_FAIL set, the composition's last step raises RuntimeInitializationException with
// that variable's text.
#include "scriptedupdateprocessor.h"

#include "common/runtimeinitializationexception.h"
#include "consoleentry.h"
#include "qplimbcontainer.h"

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const ConsoleBridgeRegistrations bridge{
        [](QPlimbContainer& container) {
            container.registerType<IUpdateProcessor, ScriptedUpdateProcessor>(Lifestyle(LifestyleSingleton));
        },
        [](QPlimbContainer&) {
            if (qEnvironmentVariableIsSet("REPLIVO_FAKE_COMPOSE_FAIL"))
                throw RuntimeInitializationException(
                    qEnvironmentVariable("REPLIVO_FAKE_COMPOSE_FAIL").toStdString());
        }};
    return runConsoleApplication(argc, argv, bridge);
}
