#pragma once

class CommandLineOption;

/// What an option calls while the command line is parsed, each time the option is given.
class QtArgVisitorIface {
public:
    virtual ~QtArgVisitorIface() = default;
    virtual void visit(const CommandLineOption& option) = 0;
};
