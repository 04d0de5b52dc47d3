[Version] 2.0
# Hz S MA
[Number of Ports] 4
[Mixed-Mode Order] D1,3 D2,4 C1,3 C2,4
[Number of Frequencies] 1
[Network Data]
1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
[End]
