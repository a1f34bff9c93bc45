' A late-binding client, as a scripting host is: it finds both classes by
' ProgID in the registry and calls by name through IDispatch. Prints what
' the installed server answers; .ci/com.sh runs it with the 64-bit and the
' 32-bit script host and compares the lines.
Set kernel = CreateObject("QVR9A_0F_0401.KernelInformation")
WScript.Echo "DeviceName: " & kernel.DeviceName
WScript.Echo "ServerPath: " & kernel.ServerPath
Set model = CreateObject("QVR9A_0F_0401.DDDataModel")
WScript.Echo "DDDataModel: " & TypeName(model)
