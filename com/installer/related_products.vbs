' Prints the version of every installed product of an upgrade code (the
' first argument), one a line, as Windows Installer keeps them: .ci/com.sh
' checks with it that a newer package replaced the older one.
Set installer = CreateObject("WindowsInstaller.Installer")
For Each product In installer.RelatedProducts(WScript.Arguments(0))
  WScript.Echo installer.ProductInfo(product, "VersionString")
Next
