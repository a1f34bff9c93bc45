// Reading and writing one variable as a host does: a device parameter
// through its index in variable_array_val (variable_array_index set,
// command 174 or 175 transaction 1), any other variable through the first
// read (write) command whose transaction carries it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/client.hpp"
#include "hart/transport.hpp"
#include "refhost/host.hpp"

namespace qvr::session {

struct VariableTransfer {
  std::string variable;
  std::string command;  // the command's name
  std::int32_t number = 0;
  std::int32_t transaction = 0;
  std::optional<std::int32_t> index;  // a device parameter's index
  codec::ExchangeResult result;       // the reply's values are the host's
  // Where the variables sit in request and reply.
  std::vector<refhost::FrameField> requestFields, replyFields;
};

// The index of a device parameter in variable_array_val, if it is one.
std::optional<std::int32_t> parameterIndex(refhost::Host& host, const std::string& variable);

// The command (name, transaction) that reads (write false) or writes the
// variable, if any.
std::optional<std::pair<std::string, std::int32_t>> carrier(refhost::Host& host, const std::string& variable,
                                                            bool write);

// Throw std::invalid_argument when no command carries the variable.
VariableTransfer readVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable);
VariableTransfer writeVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable);

}  // namespace qvr::session
