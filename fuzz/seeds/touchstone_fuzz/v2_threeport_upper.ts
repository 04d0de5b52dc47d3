[Version] 2.0
# Hz Z MA
[Number of Ports] 3
[Number of Frequencies] 2
[Matrix Format] Upper
[Network Data]
1 50 0 10 0 5 0 50 0 10 0 50 0
10 50 1 10 2 5 3 50 4 10 5 50 6
[End]
