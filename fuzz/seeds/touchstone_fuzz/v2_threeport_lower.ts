[Version] 2.1
# MHz Y RI
[Number of Ports] 3
[Number of Frequencies] 1
[Reference] 50 50
 50
[Begin Information]
[Manufacturer] nobody
[End Information]
[Matrix Format] Lower
[Network Data]
2 11 0
 21 0 22 0
 31 0 32 0 33 0
[End]
