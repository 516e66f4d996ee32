// "kavella ports": the serial devices this machine has, as the message for a missing device
// finds them, and the devices that KAVELLA_COM1 to KAVELLA_COM4 name; one a line with what a
// user needs before taking one: the COM ports that stand for it, its driver, whether another
// program holds it, whether this user may open it, and its names in /dev/serial/by-id. Exit
// status 0 with a device listed, 4 with none, 2 for a bad command line or output that cannot be
// written.
#pragma once

#include <string>
#include <vector>

#include "host/serial_device_list.h"
#include "shell/shell_command.h"

int RunPorts(CommandArguments arguments);

// The table: a heading, then a line for each device, in columns a blank apart; "-" stands for
// what a device does not have.
std::string PortsTable(const std::vector<host::SerialDeviceFacts>& devices);
