// The console edition's test driver: the library's run with the real composition, except that the update
// processor is ScriptedUpdateProcessor and no agreements processor is registered. With
// REPLIVO_FAKE_COMPOSE_FAIL set, the composition's last step raises RuntimeInitializationException with
// that variable's text. run()'s result is noted in the record file as "run=<result>" before the process
// ends with it.
#include "runrecord.h"
#include "scriptedupdateprocessor.h"

#include "common/runtimeinitializationexception.h"
#include "consoleentry.h"
#include "qplimbcontainer.h"

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const BridgeRegistrations bridge{
        [](QPlimbContainer& container) {
            container.registerType<IUpdateProcessor, ScriptedUpdateProcessor>(Lifestyle(LifestyleSingleton));
        },
        [](QPlimbContainer&) {
            if (qEnvironmentVariableIsSet("REPLIVO_FAKE_COMPOSE_FAIL"))
                throw RuntimeInitializationException(
                    qEnvironmentVariable("REPLIVO_FAKE_COMPOSE_FAIL").toStdString());
        }};
    const int result = runConsoleApplication(argc, argv, bridge);
    RunRecord(qEnvironmentVariable("REPLIVO_FAKE_RECORD")).note(QStringLiteral("run=%1").arg(result));
    return result;
}
